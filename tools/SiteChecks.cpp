/*
 * Checks the lines of a region's site file one by one and reports what would make a later save
 * fail or go astray. Run walks the file and hands each line, parsed and as read, to CheckSite,
 * which passes it on to the checks of key, bag number and rewrite. Along the way these collect the
 * site codes, the lines of each key and the counters. SiteOf answers from the collected codes, so
 * it gives full answers only once Run has finished.
 */
#include "tools/SiteChecks.h"

#include <cstring>

#include "refdata/RegionFile.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/TextUtils.h"
#include "tools/FramingChecks.h"
#include "tools/MessageText.h"

namespace {

// The first column after the code, which the program never reads.
constexpr std::int64_t kSiteCodeEnd = Bag::kCodeColumn + Bag::kSiteCodeSize;

}  // namespace

void SiteChecks::Run() {
  static const FramedFile::Kind kind{RegionFile::Sites, StopsWithEmptyMessage(RegionFile::Sites)};
  read_ = WalkRecords(kind, findings_, region_, progressOut_,
                      [&](const char* text, const std::string& asRead, std::int64_t line) {
                        Bag site;
                        site.Parse(text, region_.NameWidth());
                        CheckSite(site, asRead, line);
                      });
}

// Looks a space code up once and keeps the answer, -1 for no site included. The answer is an index
// into codes_, and one kept while codes_ was still growing would not be looked up again.
std::int64_t SiteChecks::SiteOf(std::string_view spaceCode) {
  const auto [found, inserted] = siteOfSpace_.emplace(std::string(spaceCode), -1);
  if (inserted) {
    found->second = SiteOfSpace(codes_, spaceCode,
                                [](const std::string& code) -> std::string_view { return code; });
  }
  return found->second;
}

void SiteChecks::CheckSite(const Bag& site, const std::string& asRead, std::int64_t line) {
  RecordChecks check(findings_, site, line);
  check.NumberField(0, Bag::kCodeColumn, "site number", "site code");
  check.UnreadColumn(kSiteCodeEnd, "the site code may be longer than 4 characters");
  if (site.Number() == 0) {
    findings_.Fault(line,
                    "the site number is 0: a save at this site is refused with \"No site "
                    "selected\"");
  }
  // Without widthColumns_ the bag number is neither judged nor added to counters_, which then
  // stays empty.
  if (widthColumns_) CheckBagNumber(site, asRead, line);
  CheckSiteKey(site, line);
  // Added for every site checked, repeated codes too, so that an index from SiteOf counts the
  // sites in the order they were checked.
  codes_.push_back(site.Code());
}

// The program finds a site's line by its number and code together: two lines with both alike
// leave it no line to rewrite, while sites that share only a code share the bag numbers in use.
void SiteChecks::CheckSiteKey(const Bag& site, std::int64_t line) {
  const std::string code = site.Code();
  const auto [same, fresh] =
      siteLines_.emplace(std::make_pair(site.Number(), code), SiteLines{line, 0});
  if (!fresh) {
    SiteLines& lines = same->second;
    if (lines.second == 0) lines.second = line;
    findings_.Fault(line, "site " + std::to_string(site.Number()) + " " + Quoted(code) +
                              " is also on line " + std::to_string(lines.first) +
                              ": every save at this site is refused with \"The bag number of "
                              "site " +
                              std::string(TrimBlanks(code)) + " cannot be written in " + Path() +
                              " line " + std::to_string(lines.second) +
                              ". Run bonarix-check on the region. Data not saved\"");
    return;
  }
  // Reached only when number and code together are new, so a number found again here belongs to a
  // site with another code.
  RecordChecks(findings_, site, line).Unique(siteNumbers_, site.Number(), "site number");
  const auto [first, inserted] = siteCodes_.emplace(code, line);
  if (inserted) return;
  findings_.Note(line, "site code " + Quoted(code) + " is also on line " +
                           std::to_string(first->second) +
                           ", for another site number: the program counts the entries of both "
                           "sites as one, so a bag number used at either is not given again at "
                           "the other");
}

void SiteChecks::CheckBagNumber(const Bag& site, const std::string& asRead, std::int64_t line) {
  if (site.BagNumber() == 0) {
    findings_.Fault(line,
                    "the bag number is 0: a save at this site is refused with \"Bag number "
                    "= 0!\"");
  } else if (site.BagNumber() >= Bag::kLastBagNumber) {
    findings_.Fault(line, "the bag number is " + std::to_string(site.BagNumber()) +
                              ": the next save at this site ends the program with \"too many "
                              "bags!\"");
  }
  CheckBagRewrite(site, asRead, line);
  // Kept even when the number is 0 or too high; the code goes in without its blanks.
  counters_.push_back({std::string(TrimBlanks(site.Code())), site.BagNumber(), line});
}

// After a save the program advances the bag number and rewrites the site's line in place; the
// rewrite looks for the number's last digit only in the line's first NameWidth + 20 characters
// as they stand in the file. Done here on a copy, it shows whether the line then reads right.
void SiteChecks::CheckBagRewrite(const Bag& site, const std::string& asRead, std::int64_t line) {
  const std::int32_t width = region_.NameWidth();
  const std::int64_t lastColumn = width + Bag::kRewriteSpanPastName - 1;
  const NumberSpan span = SpanAt(site, width + Bag::kBagNumberPastName);
  // span.end is one past the last digit. With a name width of 40 the rewrite sees columns 0 to 59,
  // so a number in columns 58 to 60 has end 61 and lies beyond.
  const bool beyond = span.first >= 0 && span.end - 1 > lastColumn;
  // Numbers outside this range already have their own finding from CheckBagNumber and cannot be
  // advanced sensibly, but a misplaced number is still reported.
  if (!beyond && (site.BagNumber() <= 0 || site.BagNumber() >= Bag::kLastBagNumber)) return;

  Bag advanced = site;
  advanced.NextBagNumber();
  std::string rewritten = asRead;
  advanced.WriteBagNumber(rewritten.data());
  // The number is written straight into the string's buffer, so the length is set again from the
  // terminating NUL.
  rewritten.resize(std::strlen(rewritten.c_str()));
  StripLineEnd(rewritten.data());
  Bag after;
  after.Parse(rewritten.c_str(), width);

  std::string changes;
  const auto change = [&](const std::string& text) {
    changes += (changes.empty() ? "" : ", ") + text;
  };
  // The bag number must match the advanced copy, while number, code and name must still be those
  // of the site before the rewrite.
  if (after.BagNumber() != advanced.BagNumber()) {
    change("bag number " + std::to_string(after.BagNumber()));
  }
  if (after.Number() != site.Number()) change("site number " + std::to_string(after.Number()));
  if (std::strcmp(after.Code(), site.Code()) != 0) change("site code " + Quoted(after.Code()));
  if (after.Name() != site.Name()) {
    change("site name " + Quoted(TrimTrailingBlanks(after.Name())));
  }
  if (!beyond && changes.empty()) return;

  std::string text;
  // One cause is named, the most certain first: a number out of reach, then tabs, then a later
  // digit within reach being taken for the number's last.
  if (beyond) {
    text = "the bag number ends in column " + std::to_string(span.end - 1) + ", beyond column " +
           std::to_string(lastColumn) + ", the last one the rewrite after a save looks at";
  } else if (asRead.find('\t') != std::string::npos) {
    text =
        "the line holds tabs, and the rewrite after a save counts the file's characters, not "
        "the expanded columns";
  } else {
    text = "the rewrite after a save puts the new number where the last digit within the first " +
           std::to_string(lastColumn + 1) + " characters stands";
  }
  // A number out of reach is reported even if the line happens to read back unchanged, so this
  // part may be absent.
  if (!changes.empty()) {
    text += ": after advancing to " + std::to_string(advanced.BagNumber()) +
            " the line would read " + changes;
  }
  findings_.Fault(line, text);
}
