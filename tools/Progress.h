#pragma once

#include <cstdint>
#include <ostream>
#include <string>

/// A progress line for reading one large file: "label: 12 of 48 MB" (the label as Printable
/// shows it), rewritten in place at most once per megabyte, and erased when the reading ends.
class Progress {
 public:
  /// Whether anything is shown.
  enum class Display { Off, On };

  /// Shown on standard error when it is a terminal and the file is large enough for a wait to
  /// be noticed; never while the output is collected (as in tests).
  static Display ForStandardError(std::uint64_t totalBytes);

  Progress(std::ostream& out, const std::string& label, std::uint64_t totalBytes, Display display);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// Reports that done bytes of the file have been read.
  void Update(std::uint64_t done);
  /// Erases the progress line (the destructor does it too).
  void Finish();

  /// Files from this size on get a progress line.
  static constexpr std::uint64_t kLargeFile = 4u << 20;

 private:
  std::ostream& out_;
  std::string label_;
  std::uint64_t totalBytes_;
  bool on_;
  bool shown_ = false;
  std::uint64_t lastMegabyte_ = 0;
};
