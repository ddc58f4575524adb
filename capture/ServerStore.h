#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/EntryStore.h"
#include "capture/WorkflowUser.h"
#include "platform/postgres/PgConnection.h"

/// What a ServerStore needs to find its region and to name its runs.
struct ServerStoreSetup {
  /// The libpq connection string (without a password: ~/.pgpass or a service file holds it).
  std::string conninfo;
  /// The region's code, as the profile names it (the lab's bytes).
  std::string region;
  /// Who runs the program where: a run left open by the same user on the same host is offered
  /// back at the next start.
  std::string user;
  std::string host;
};

/// A region's entries and its sites' bag counters on a PostgreSQL server (the schema of
/// tools/ServerSchema), for one program on one region; many programs save into one region at
/// once. Every operation is one short statement that holds no lock past its own end, so no
/// question the user leaves open keeps another program waiting; it waits at most
/// kStatementTimeout for the server. A connection found lost is opened again once, and an
/// operation that can be told from its repetition (the take's key, which is also its entry's
/// save key; the version seen) is then repeated: its effect lands once. Its hold of the run is
/// its session's advisory lock, which a program that is gone no longer holds.
class ServerStore : public EntryStore {
 public:
  /// How long one operation waits for the server.
  static constexpr std::chrono::seconds kStatementTimeout{5};

  /// Nothing is connected until the first operation.
  ServerStore(WorkflowUser& user, ServerStoreSetup setup);
  ~ServerStore() override;
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  /// A run of the user on the host; Refused, after the message, when the server cannot be
  /// reached or does not keep the region.
  RunOpened OpenRun() override;
  /// Each run of the same user and host left open by a program that is gone (its session's
  /// hold on the run is free): "Recover entries?" Yes makes its entries this run's, No drops
  /// them; a run that saved nothing is closed without a question. Its numbers that no entry
  /// took become void.
  bool OfferBack() override;
  bool Ready() const override { return runId_ != 0 && !lost_; }
  void ReportNotReady() override;
  bool HoldsEntries() const override { return entrySaved_; }
  /// Every write checks on the server that the run is still open: nothing to ask before.
  bool StillOurs(Unsure unsure) override;
  /// Keep: the run's entries become the region's; Drop: they are dropped, their numbers never
  /// given again; Discard: a run that holds entries stays open for the next start to offer
  /// back, one that holds none is closed. The numbers the run took and no entry has become
  /// void. A failure is fatal, and the run stays open on the server.
  RunClosed EndRun(RunEnd end) override;

  std::optional<UsedBagNumbers> NumbersInUse() override;
  /// The site's counter on the server.
  std::optional<std::int32_t> Counter(const Bag& site) override;
  void RaiseCounter(const Bag& site, std::int32_t bagNumber) override;
  /// Takes the site's next number on the server in one statement; refuses a full site
  /// ("No bag numbers left for site ...") and a site the server does not know. The number of
  /// a take at the same site whose entry was not added is given again, under its own key.
  std::optional<std::int32_t> TakeBagNumber(const Bag& site) override;
  /// Gives the number back while the site's counter stands right after it, else makes it
  /// void; a failure to reach the server leaves it taken, and void once the run ends.
  void ReturnBagNumber(std::int32_t bagNumber) override;
  /// Adds the entry of the number taken under the take's own key: tried again after a failure
  /// (its answer lost), the same save is stored once.
  bool AddEntry(std::string_view line) override;
  /// Nothing more to do: the number was taken with TakeBagNumber.
  bool AdvanceCounter(const Bag& site) override;
  /// Nothing to note: no number the server gave is given again.
  void NoteLabelled(std::string_view entryLine) override;
  /// Kept, always: no number the server gave is given again.
  GivenBack GiveBackBagNumber(std::string_view removedLine, const UsedBagNumbers& inUse) override;

  /// This run's entries, each with its id and version.
  std::optional<std::vector<StoredEntry>> RunEntries() override;
  bool CorrectEntry(const StoredEntry& entry, std::string_view newLine) override;
  bool RemoveEntry(const StoredEntry& entry) override;
  /// The region's kept entries (its file's lines and the runs kept since), counted now; the
  /// entries kept after the count are not among EarlierEntries'.
  std::optional<std::int64_t> EarlierCount() override;
  std::optional<std::vector<std::string>> EarlierEntries(std::int64_t skip,
                                                         std::size_t count) override;

  /// Takes in the notifications the connection has received, with no round trip to the server
  /// when none came: true when a counter of the region moved since the last call (this
  /// program's own takes count too). False, and nothing told, without a connection.
  bool CountersMoved();
  /// The connection's socket, which becomes readable when a notification arrives; -1 without
  /// a connection.
  int Socket() const { return db_ ? db_->Socket() : -1; }

  /// The run's id on the server; 0 before OpenRun.
  std::int64_t RunId() const { return runId_; }

 private:
  /// Whether the server holds entries of this run (a save whose answer was lost may have
  /// stored one); true when it cannot tell.
  bool RunHoldsEntries();
  /// Whether a statement may be sent again after its connection was lost on the way.
  enum class Repeat { Safe, Never };
  /// How a failure is told: as an error the form goes on after, as the run's fatal end, or not
  /// at all (a look-up whose caller goes on without it).
  enum class Telling { Error, Fatal, Nobody };
  struct Take {
    std::string key;
    std::int32_t number = 0;
    std::string siteCode;  // as the server names it (UTF-8, trimmed)
  };

  std::optional<PgResult> Call(std::string_view sql, const std::vector<PgParam>& params,
                               Repeat repeat, bool* repeated = nullptr);
  void Tell(const std::string& message);
  std::optional<PgResult> Site(const Bag& site, const char* sql, std::int32_t number);
  bool CloseRun(std::int64_t run, RunEnd end, bool heldEntries);
  bool Connect();
  void Unreachable(const std::string& why);
  void Refused(const std::string& why);
  bool TakeAbandonedRun(std::int64_t run, std::string_view started);
  bool ChangedOrDone(const StoredEntry& entry, std::string_view line, std::string_view state,
                     bool repeated);
  std::string RegionName() const;

  WorkflowUser& user_;
  ServerStoreSetup setup_;
  std::string regionKey_;  // the region's code as the server keeps it (UTF-8)
  std::unique_ptr<PgConnection> db_;
  std::int64_t runId_ = 0;
  std::int32_t nameWidth_ = 0;
  int backendPid_ = 0;        // the server's process of the connection last made
  std::optional<Take> take_;  // the number TakeBagNumber gave, until its entry or its return
  bool entrySaved_ = false;
  bool lost_ = false;  // the run was taken for ended by another program
  Telling telling_ = Telling::Error;
  bool ending_ = false;           // EndRun is on its way
  std::int64_t earlierUpTo_ = 0;  // the newest position EarlierCount counted
  struct EarlierPage {
    std::int64_t skip = 0;   // the skip of the page that follows the last one read
    std::int64_t below = 0;  // the last one's oldest position (0: none read)
  };
  EarlierPage earlierNext_;
};
