#pragma once

#include <functional>
#include <string>
#include <vector>

/// While it lives, the test seam's failures are collected here instead of failing the test, so
/// a test can check that an unexpected box or dialog is reported. Declare it before the
/// UiScript whose failures it is to catch (the script reports unused steps as it goes).
class CaughtFailures {
 public:
  CaughtFailures();
  ~CaughtFailures();
  CaughtFailures(const CaughtFailures&) = delete;
  CaughtFailures& operator=(const CaughtFailures&) = delete;

  /// The failures reported so far, in order.
  const std::vector<std::string>& Messages() const { return Caught; }

 private:
  std::vector<std::string> Caught;
  std::function<void(const std::string&)> Previous;
};
