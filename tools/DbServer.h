#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/RegionImage.h"

class PgConnection;
class PgParam;

/// What bonarix-db asks of the server that holds shared regions (the tables of
/// tools/ServerSchema): the load of a region's files, what a dump writes back, and a region's
/// state. Every failure leaves its message in Error(), with no password in it.
class DbServer {
 public:
  /// Connects (see PgConnection::Open: no password in conninfo, 10 s unless it says otherwise);
  /// nothing, with error set, when it cannot.
  static std::unique_ptr<DbServer> Connect(const std::string& conninfo, std::string* error);
  ~DbServer();
  DbServer(const DbServer&) = delete;
  DbServer& operator=(const DbServer&) = delete;

  /// What a load put on the server (or, when the region was there already, its entries).
  struct Loaded {
    std::int64_t lines = 0;
    std::int64_t entries = 0;
    std::int64_t sites = 0;
  };
  enum class LoadResult { Done, AlreadyThere, Failed };
  /// A region's files as init loads them.
  struct LoadInput {
    std::string_view code;
    std::int32_t nameWidth = 0;
    std::string_view base;              // BASE.DAT's bytes
    std::string_view bag;               // BAG.DAT's bytes
    const std::vector<BagSite>& sites;  // ReadBagSites of bag
  };

  /// Applies the schema, then loads the region in one transaction: BASE.DAT's data lines as
  /// LoadedLines reads them against the sites (each noted in tally), in file order, and its
  /// tail; BAG.DAT's bytes; the sites, each counter past the numbers its entries use
  /// (BagTally::NextBagNumbers). AlreadyThere, with nothing loaded and loaded.entries set, when
  /// the region has entries or runs on the server.
  LoadResult Load(const LoadInput& input, BagTally& tally, Loaded& loaded);

  /// What a dump writes, as the server holds it.
  struct Image {
    std::int32_t nameWidth = 0;     // the region's, as loaded
    std::string data;               // the loaded lines' bytes, in their order
    std::string tail;               // the loaded BASE.DAT's bytes from its first Ctrl-Z on
    std::string later;              // the entries recorded since and kept, in the region's order
    std::string bag;                // the loaded BAG.DAT
    std::vector<BagSite> counters;  // each site's number, code and counter as it stands now
  };
  /// The region's image, read in one snapshot; nothing after Error() when it cannot be read or
  /// the region was never loaded (NotLoaded() tells which).
  std::optional<Image> ReadImage(std::string_view code);
  /// Whether the last ReadImage or ReadStatus found no region code on the server.
  bool NotLoaded() const { return notLoaded_; }

  /// A run open on the region.
  struct OpenRun {
    std::string user;
    std::string host;
    std::string since;
  };
  /// What status shows.
  struct Status {
    std::int64_t entries = 0;        // kept, loaded ones included
    std::int64_t loadedEntries = 0;  // of them, loaded by init
    std::string loadedAt;
    std::vector<OpenRun> runs;
    std::vector<std::string> voidNumbers;  // "SITE NUMBER (why)", in order
    std::string lastRecording;             // "TIME by USER on HOST"; empty: none since the load
  };
  /// The region's state, read in one snapshot; nothing after Error() (see NotLoaded).
  std::optional<Status> ReadStatus(std::string_view code);

  /// Why the last operation failed.
  const std::string& Error() const { return error_; }

 private:
  explicit DbServer(std::unique_ptr<PgConnection> db);
  bool Run(std::string_view sql, const std::vector<PgParam>& params = {});
  // Ends the transaction, error kept for Error(); false.
  bool Fail(std::string error);
  bool LoadLines(const std::string& code, const LoadInput& input, BagTally& tally, Loaded& loaded);
  bool LoadSites(const std::string& code, const std::vector<BagSite>& sites,
                 const std::vector<std::int32_t>& next);
  // The region's name width; nothing when it is not there (notLoaded_) or after error_.
  std::optional<std::int32_t> FindRegion(const std::string& code);
  // Appends the lines of the region that match which (an SQL condition), in their order.
  bool ReadLines(const std::string& code, const std::string& which, std::string& bytes);

  std::unique_ptr<PgConnection> db_;
  std::string error_;
  bool notLoaded_ = false;
};
