/*
 * Opens the libpq shared library at run time and fills one process-wide table with the addresses
 * of its functions. LoadLibPq does this on its first call and keeps the outcome, failure included,
 * so a later call never tries again. Callers test its result once and then reach the table through
 * Pq.
 */
#include "platform/postgres/LibPq.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// libpq is opened when a connection is first made, not linked: it brings a dozen libraries
// (TLS, Kerberos, LDAP) whose loading would cost every run of a tool that never connects, and
// the program's start, as much as writing a hundred thousand rows.
constexpr const char* kLibPq = "libpq.so.5";

}  // namespace

const LibPq* LoadLibPq(std::string* error) {
  static LibPq pq;
  static std::string failure;
  // Initialising a static local runs once even when several threads arrive together; the others
  // wait for it.
  static const bool loaded = [] {
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call. The handle is never
    // closed, so the addresses stay valid.
    void* library = dlopen(kLibPq, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      failure = std::string("cannot load ") + kLibPq + ": " + dlerror();
      return false;
    }
    const auto resolve = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      // Only the first missing name is kept for the message.
      if (function == nullptr && failure.empty()) {
        failure = std::string(kLibPq) + " has no " + name;
      }
    };
    // dlsym checks the name, not the type, so each name must match its member. A member added to
    // LibPq without a line here stays null while loading still succeeds.
    resolve(pq.backendPID, "PQbackendPID");
    resolve(pq.clear, "PQclear");
    resolve(pq.cmdTuples, "PQcmdTuples");
    resolve(pq.connectPoll, "PQconnectPoll");
    resolve(pq.connectStartParams, "PQconnectStartParams");
    resolve(pq.conninfo, "PQconninfo");
    resolve(pq.conninfoFree, "PQconninfoFree");
    resolve(pq.consumeInput, "PQconsumeInput");
    resolve(pq.errorMessage, "PQerrorMessage");
    resolve(pq.escapeIdentifier, "PQescapeIdentifier");
    resolve(pq.exec, "PQexec");
    resolve(pq.execParams, "PQexecParams");
    resolve(pq.finish, "PQfinish");
    resolve(pq.freemem, "PQfreemem");
    resolve(pq.getisnull, "PQgetisnull");
    resolve(pq.getlength, "PQgetlength");
    resolve(pq.getResult, "PQgetResult");
    resolve(pq.getvalue, "PQgetvalue");
    resolve(pq.isBusy, "PQisBusy");
    resolve(pq.nfields, "PQnfields");
    resolve(pq.notifies, "PQnotifies");
    resolve(pq.ntuples, "PQntuples");
    resolve(pq.putCopyData, "PQputCopyData");
    resolve(pq.putCopyEnd, "PQputCopyEnd");
    resolve(pq.resultErrorField, "PQresultErrorField");
    resolve(pq.resultErrorMessage, "PQresultErrorMessage");
    resolve(pq.resultStatus, "PQresultStatus");
    resolve(pq.sendPrepare, "PQsendPrepare");
    resolve(pq.sendQuery, "PQsendQuery");
    resolve(pq.sendQueryParams, "PQsendQueryParams");
    resolve(pq.sendQueryPrepared, "PQsendQueryPrepared");
    resolve(pq.setClientEncoding, "PQsetClientEncoding");
    resolve(pq.socket, "PQsocket");
    resolve(pq.status, "PQstatus");
    // One missing function fails the whole load, so users of the table need not test the pointers
    // resolved above.
    return failure.empty();
  }();
  if (!loaded && error != nullptr) *error = failure;
  return loaded ? &pq : nullptr;
}

// Has no check of its own: after a failed load there is no table to refer to.
const LibPq& Pq() { return *LoadLibPq(nullptr); }
