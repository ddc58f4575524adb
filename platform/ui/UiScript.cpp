/*
 * Plays the user's part from a prepared queue of steps. AnswerBox and HandleDialog append to it,
 * and TakeBox and TakeDialog record what appeared, then use up the front step if it is of the
 * right kind. A mismatch is reported through Fail and gets a fallback result. Steps for a running
 * program are kept apart and handed over all at once. The current script, the failure handler and
 * the require flag are globals shared by the static methods.
 */
#include "platform/ui/UiScript.h"

#include <cstdio>
#include <utility>

#include "platform/ui/MessageBox.h"
#include "platform/ui/TDialog.h"

namespace {

UiScript* Installed = nullptr;
bool ScriptRequired = false;
std::function<void(const std::string&)> FailureHandler;

// Whether answer is one of the buttons the style shows.
bool IsButtonOf(int style, int answer) {
  // The low four bits choose the button set and the rest are ignored, so 0x34 is judged as 4. An
  // unlisted set counts as Ok alone.
  switch (style & 0x0F) {
    case MbStyle::OkCancel:
      return answer == MbResult::Ok || answer == MbResult::Cancel;
    case MbStyle::YesNoCancel:
      return answer == MbResult::Yes || answer == MbResult::No || answer == MbResult::Cancel;
    case MbStyle::YesNo:
      return answer == MbResult::Yes || answer == MbResult::No;
    default:
      return answer == MbResult::Ok;
  }
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

UiScript::UiScript() {
  if (Installed) Fail("a second UiScript was installed while one is active");
  Installed = this;
}

UiScript::~UiScript() {
  // Destructors are noexcept by default, so a failure handler that throws from here ends the
  // program.
  if (!Steps.empty()) {
    Fail("the script ended with " + std::to_string(Steps.size()) + " step(s) never used");
  }
  if (!Running.empty()) Fail("the script's running steps were never taken (no Run)");
  // A script that has been replaced must not clear its successor's pointer.
  if (Installed == this) Installed = nullptr;
}

UiScript& UiScript::AnswerBox(int answer) {
  Steps.push_back(Step{true, answer, {}});
  return *this;
}

UiScript& UiScript::HandleDialog(DialogHandler handler) {
  Steps.push_back(Step{false, 0, std::move(handler)});
  return *this;
}

UiScript& UiScript::WhenRunning(std::function<void()> step) {
  Running.push_back(std::move(step));
  return *this;
}

std::vector<UiScript::Event> UiScript::Boxes() const {
  std::vector<Event> boxes;
  for (const Event& e : Seen) {
    if (e.What == Event::Kind::Box) boxes.push_back(e);
  }
  return boxes;
}

UiScript* UiScript::Current() { return Installed; }

std::function<void(const std::string&)> UiScript::SetFailureHandler(
    std::function<void(const std::string&)> handler) {
  // The previous handler is returned so that the caller can put it back.
  return std::exchange(FailureHandler, std::move(handler));
}

void UiScript::SetRequireScript(bool required) { ScriptRequired = required; }

// Also true when a script is required but none is installed; TakeBox and TakeDialog then report a
// failure.
bool UiScript::Headless() { return Installed || ScriptRequired; }

void UiScript::Fail(const std::string& what) {
  if (FailureHandler) {
    FailureHandler(what);
    return;
  }
  std::fprintf(stderr, "UiScript: %s\n", what.c_str());
}

int UiScript::TakeBox(const std::string& text, const std::string& caption, int style) {
  const std::string what = "message box " + Quote(caption) + ": " + Quote(text);
  if (!Installed) {
    Fail("unexpected " + what + " with no script installed");
    return MbResult::Cancel;
  }
  // Recorded before the check, so Boxes also lists unexpected ones.
  Installed->Seen.push_back(Event{Event::Kind::Box, text, caption, style});
  // A step of the wrong kind stays in the queue: if a dialog is next and a box appears, the box
  // gets Cancel and the dialog step still waits.
  if (Installed->Steps.empty() || !Installed->Steps.front().IsBox) {
    Fail("unexpected " + what +
         (Installed->Steps.empty() ? " (no step left)" : " (a dialog was next)"));
    return MbResult::Cancel;
  }
  const int answer = Installed->Steps.front().Answer;
  Installed->Steps.pop_front();
  if (!IsButtonOf(style, answer)) {
    Fail("answer " + std::to_string(answer) + " is not a button of " + what);
  }
  // An answer the box does not offer is reported, yet still returned, and its step is spent.
  return answer;
}

bool UiScript::TakeDialog(TDialog& dialog) {
  const std::string what = "dialog " + Quote(dialog.GetCaption());
  if (!Installed) {
    Fail("unexpected " + what + " with no script installed");
    return false;
  }
  Installed->Seen.push_back(Event{Event::Kind::Dialog, {}, dialog.GetCaption(), 0});
  if (Installed->Steps.empty() || Installed->Steps.front().IsBox) {
    Fail("unexpected " + what +
         (Installed->Steps.empty() ? " (no step left)" : " (a message box was next)"));
    return false;
  }
  // The handler is moved out and its step removed before it runs, because it may open further
  // boxes or dialogs, which must find the following step at the front.
  DialogHandler handler = std::move(Installed->Steps.front().Handler);
  Installed->Steps.pop_front();
  if (handler) handler(dialog);
  return true;
}

std::vector<std::function<void()>> UiScript::TakeRunningSteps() {
  if (!Installed) return {};
  // Leaves the list empty, so the steps are handed out once and the destructor has nothing to
  // report.
  return std::exchange(Installed->Running, {});
}
