#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/TDlgClient.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"
#include "tests/support/RegionFixture.h"

/// The capture form as the application makes it (no parent, template 2000), with its window
/// created: the whole start-up runs here, its boxes and choosers answered by the installed
/// UiScript.
inline std::unique_ptr<TDlgClient> StartForm() {
  auto form = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
  form->Create();
  return form;
}

/// The texts of the message boxes the script has seen, in order.
inline std::vector<std::string> BoxTexts(const UiScript& script) {
  std::vector<std::string> texts;
  for (const UiScript::Event& box : script.Boxes()) texts.push_back(box.Text);
  return texts;
}

/// text padded with blanks to width, as the records give names.
inline std::string Padded(std::string text, size_t width = 40) {
  text.resize(width, ' ');
  return text;
}

/// What a form test holds, made in this order and dropped in reverse (the form first, the
/// region's directory last): the region, the script that answers the form, and the form.
class FormTest : public testing::Test {
 protected:
  /// Starts the form; the test fails unless the form has its window and its start-up asked
  /// nothing.
  void StartQuietly() {
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
    ASSERT_TRUE(script.Events().empty()) << "the start-up asked something";
  }

  RegionFixture region;
  UiScript script;
  std::unique_ptr<TDlgClient> form;
};

/// The sample region's BASE.DAT, and the line a save appends on a form ready on site 1 (bag 17),
/// space 5 (WN12A), context 2, taxon 2, bone 3, four bones.
inline const std::string kBase = "WN12A       5     1     1     2     1    16\r\n";
inline const std::string kEntry17 = "WN12A       5     2     3     4     2    17\r\n";

/// The line a save on that form appends for bag.
inline std::string Entry(long bag) {
  char line[64];
  std::snprintf(line, sizeof line, "WN12A       5     2     3     4     2 %5ld\r\n", bag);
  return line;
}

/// The notice of a start that finds site 1's numbers used up to highest.
inline std::string InUseNotice(long highest) {
  return "Bag numbers up to " + std::to_string(highest) + " are already used for site WN12.\n" +
         "The next bag will be " + std::to_string(highest + 1) + ".";
}

/// The sample region's BAG.DAT with site 1's bag number at firstSiteBag.
inline std::string BagFile(std::int32_t firstSiteBag) {
  return "Header of BAG.DAT\r\n2\r\n" + SiteLine(1, "WN12", "Wairau Bar", firstSiteBag) + "\r\n" +
         SiteLine(2, "WN13", "Kaikoura", 100) + "\r\n";
}

/// The file's bytes, or "<missing>".
inline std::string Bytes(const std::string& path) {
  return RegionFixture::ReadBytes(path).value_or("<missing>");
}
