// One program saving into a shared region on a server, as the process test runs eight at once:
// it takes the region's run for its user and host, takes back a run of its own that a killed
// predecessor left (Yes), saves the entries it is told to, one number and one entry at a time,
// and ends its run with Keep. A save is tried again with the same key until the server takes
// it, as the form would after "cannot be reached", so a server restarted meanwhile loses
// nothing answered.
// Usage: reliability_store_saver CONNINFO HOST SAVES
// Prints "saved N" once the entry of bag N was answered, and "ended" at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "capture/ServerStore.h"
#include "refdata/EntryLine.h"
#include "tests/capture/ServerStoreFixture.h"

namespace {

// Says yes to "Recover entries?", and tells every error on standard error.
class SaverUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view, Icon, Buttons) override {
    std::fprintf(stderr, "asked: %.*s\n", static_cast<int>(text.size()), text.data());
    return Answer::Yes;
  }
  void ReportError(std::string_view message) override {
    std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
  }
  void FatalError(std::string_view message) override { ReportError(message); }
};

// What a server being restarted needs: every call again until it answers, a minute at most.
template <class Call>
bool UntilAnswered(Call&& call) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!call()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONNINFO HOST SAVES\n", argv[0]);
    return 2;
  }
  SaverUser user;
  ServerStore store(user, ServerStoreSetup{argv[1], "PAC", "lab", argv[2]});
  const int saves = std::atoi(argv[3]);
  if (!UntilAnswered([&] { return store.OpenRun() == RunOpened::Made; }) ||
      !UntilAnswered([&] { return store.OfferBack(); })) {
    return 1;
  }
  const Bag site = SiteOf(kSiteWairau);
  for (int i = 0; i < saves; ++i) {
    std::optional<std::int32_t> number;
    if (!UntilAnswered([&] { return (number = store.TakeBagNumber(site)).has_value(); })) {
      return 1;
    }
    const std::string line = WairauEntry(*number);
    if (!UntilAnswered([&] { return store.AddEntry(line); }) || !store.AdvanceCounter(site)) {
      return 1;
    }
    std::printf("saved %d\n", *number);
    std::fflush(stdout);
  }
  if (!UntilAnswered([&] { return store.EndRun(RunEnd::Keep) != RunClosed::Failed; })) return 1;
  std::printf("ended\n");
  std::fflush(stdout);
  return 0;
}
