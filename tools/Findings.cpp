/*
 * Gathers one file's findings in the order they are made and sorts them by line only when they are
 * handed over. Marks are plain positions in that list, so a mark taken before a reordering no
 * longer bounds the same findings.
 */
#include "tools/Findings.h"

#include <algorithm>
#include <iterator>
#include <utility>

void FileFindings::Fault(std::int64_t line, std::string text) {
  findings_.push_back(Finding{path_, line, std::move(text), Severity::Fault});
}

void FileFindings::Note(std::int64_t line, std::string text) {
  findings_.push_back(Finding{path_, line, std::move(text), Severity::Note});
}

bool FileFindings::Clean() const {
  return std::none_of(findings_.begin(), findings_.end(),
                      [](const Finding& finding) { return finding.severity == Severity::Fault; });
}

void FileFindings::PutAhead(std::size_t mark) {
  // With findings A, B, C and mark 2, the result is C, A, B.
  std::rotate(findings_.begin(), findings_.begin() + static_cast<std::ptrdiff_t>(mark),
              findings_.end());
}

void FileFindings::DropFrom(std::size_t mark) { findings_.resize(mark); }

std::vector<Finding> FileFindings::TakeByLine() {
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return std::move(findings_);
}
