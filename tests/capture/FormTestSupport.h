#pragma once

#include <memory>
#include <string>
#include <vector>

#include "capture/TDlgClient.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"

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
