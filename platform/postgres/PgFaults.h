#pragma once

/// Test-only: a connection lost at a chosen moment of a chosen statement, so that a test can
/// show what each moment of a lost server leaves behind. Production code never sets it.
enum class PgFault {
  DropBeforeSend,   ///< the connection is cut just before the statement goes out
  DropAfterAnswer,  ///< the statement runs and its answer arrives, then the connection is cut
                    ///< before the answer is read: a commit whose answer is lost
};

/// The nth statement sent by any PgConnection of the process from now on (1: the next) meets
/// fault; any fault set before is forgotten.
void SetPgFault(PgFault fault, int nth);
/// One more fault, the nth statement counted from the last SetPgFault.
void AddPgFault(PgFault fault, int nth);
/// No fault from now on.
void ClearPgFaults();
/// Counts the statement about to be sent (PgConnection alone calls it): whether it meets a
/// fault, and which.
bool PgFaultHits(PgFault& fault);
