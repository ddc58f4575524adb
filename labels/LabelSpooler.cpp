/*
 * Labels are composed on the calling thread, queued with a copy of their settings, and printed in
 * order by one worker thread. mutex_ guards the queue and both flags; changed_ wakes the worker as
 * well as WaitUntilDone. Failures from either thread are posted to receiver_.
 */
#include "labels/LabelSpooler.h"

#include <QCoreApplication>
#include <QDate>
#include <utility>

#include "labels/LabelPrinter.h"

LabelSpooler::LabelSpooler(FailureReport reportFailure)
    : reportFailure_(std::move(reportFailure)) {}

LabelSpooler::~LabelSpooler() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and falling
    // asleep.
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void LabelSpooler::Print(std::string_view entryLine, const LabelNames& names,
                         const LabelSettings& settings) {
  const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
  std::string problem;
  std::optional<BagLabel> label = ComposeLabel(entryLine, names, today, &problem);
  if (!label) {
    Report("not an entry (" + problem + ")");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Job{std::move(*label), settings});
    // A lab that prints no labels never gets the thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void LabelSpooler::WaitUntilDone() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The queue is already empty while the last label prints, so busy_ must be clear too.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  QCoreApplication::sendPostedEvents(&receiver_);
}

void LabelSpooler::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Stopping alone does not end the loop: with two labels left, both are printed first.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string failure = PrintLabel(job.label, job.settings);
    // Posted before busy_ clears, so WaitUntilDone finds it queued.
    if (!failure.empty()) Report(std::move(failure));
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void LabelSpooler::Report(std::string reason) {
  // Queued, so the callback runs from the creating thread's event loop, never inside Print.
  QMetaObject::invokeMethod(
      &receiver_, [this, reason = std::move(reason)] { reportFailure_(reason); },
      Qt::QueuedConnection);
}
