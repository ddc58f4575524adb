#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "labels/BagLabel.h"
#include "settings/LabelSettings.h"

/// Prints bag labels one after another on a thread of its own, so that a slow or stuck printer
/// never holds up the window that asked. Labels go out in the order they were handed over.
/// A label that does not go out is reported on the thread that made the spooler, from its
/// event loop, through the callback given.
class LabelSpooler {
 public:
  /// Why a label was not printed, in the lab's bytes.
  using FailureReport = std::function<void(const std::string& reason)>;

  /// reportFailure is called on this thread, never during Print.
  explicit LabelSpooler(FailureReport reportFailure);
  /// Prints what was handed over and not yet printed, then ends its thread; failures not yet
  /// reported are dropped.
  ~LabelSpooler();
  LabelSpooler(const LabelSpooler&) = delete;
  LabelSpooler& operator=(const LabelSpooler&) = delete;

  /// The one call that prints an entry's label: entryLine as the database holds it, names as
  /// the form shows them, dated today, printed as settings say (their Print flag is not looked
  /// at: the caller decides). Returns at once; a line that is not an entry is reported too.
  void Print(std::string_view entryLine, const LabelNames& names, const LabelSettings& settings);

  /// Waits until every label handed over was printed or failed, then reports the failures.
  /// For tests and measurements; the program never waits on a printer.
  void WaitUntilDone();

 private:
  struct Job {
    BagLabel label;
    LabelSettings settings;
  };

  void Run();
  void Report(std::string reason);

  FailureReport reportFailure_;
  // Lives on the spooler's creating thread: failures are queued to it, and go with it.
  QObject receiver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
