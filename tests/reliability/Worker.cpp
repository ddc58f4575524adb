/*
 * Drives the capture form through its buttons and combo boxes and records what each press brought
 * up. Each action hands Run a plan, which loads a script with answers, and an act, which touches
 * the form; Run then gathers the script's events and the reports caught meanwhile, notes failures
 * and decides what is kept. Start has to come first, since the other actions return at once while
 * no form window is open. Surprises and Transcript read the kept actions afterwards.
 */
#include "tests/reliability/Worker.h"

#include <cstdlib>

#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"
#include "tests/support/CaughtFailures.h"
#include "tests/support/ChooserAnswer.h"

namespace {

bool IsConfirmation(const UiScript::Event& event) {
  return event.What == UiScript::Event::Kind::Box && event.Caption == "Lable bag now";
}

// The number in "Save data for bag number:\n%5ld\nClick OK to save data".
long ConfirmedBag(const std::string& text) {
  // The number begins after the first line break, and strtol skips the blanks that pad it:
  // "...number:\n   42\nClick OK" gives 42. Without a line break the result is -1.
  const size_t first = text.find('\n');
  return first == std::string::npos ? -1 : std::strtol(text.c_str() + first + 1, nullptr, 10);
}

// The captions of the messages that tell of a failure.
const char* const kFailureCaptions[] = {
    "Ouch, that hurt",
    "Exiting horribly",
    "Unable to open region files\n",
    "Unable to lock region files\n",
    "Unable to unlock region files\n",
    "Work not put in place",
};

bool Expected(const std::string& report) {
  // A failure box has no planned answer; an answer planned for a question that did not come.
  bool failureBox = false;
  for (const char* caption : kFailureCaptions) {
    // rfind from position 0 can match only at the start, so it is a prefix test. The caption is
    // sought with its quotation marks, so a longer caption that merely contains it does not match.
    failureBox =
        failureBox || (report.rfind("unexpected message box", 0) == 0 &&
                       report.find("\"" + std::string(caption) + "\"") != std::string::npos);
  }
  return failureBox || report.find("never used") != std::string::npos;
}

}  // namespace

bool Worker::IsFailureBox(const UiScript::Event& event) {
  if (event.What != UiScript::Event::Kind::Box) return false;
  for (const char* caption : kFailureCaptions) {
    // Compared whole, including the line feed that ends three of the captions.
    if (event.Caption == caption) return true;
  }
  return false;
}

void Worker::Run(const std::string& what, const std::function<void(UiScript&)>& plan,
                 const std::function<void()>& act) {
  Action action{what, {}, {}};
  // What the user saw when clicking; a fatal end may take the window with it.
  const std::string region = TheForm ? TheForm->RegionText.GetText() : std::string();
  const std::string site = TheForm ? TheForm->SiteCode.GetText() : std::string();
  const std::string bones = TheForm ? TheForm->BonesEdit.GetText() : std::string();
  // Has to outlive the script below, or the reports made at the script's end would be missed.
  CaughtFailures caught;
  {
    UiScript script;
    plan(script);
    act();
    action.events = script.Events();
  }  // the script reports its unused answers as it goes
  action.unforeseen = caught.Messages();

  bool failed = false;
  for (const UiScript::Event& event : action.events) failed = failed || IsFailureBox(event);
  // Goes up by one for an action, however many failure boxes it showed.
  if (failed) ++Failures;
  // Only the first box of a save can be its confirmation: any earlier box took the OK.
  if (!action.events.empty() && IsConfirmation(action.events.front()) && Keep == Log::Everything) {
    Confirmed.push_back(Confirmation{region, site, bones, ConfirmedBag(action.events.front().Text),
                                     failed, TheForm->BagText.GetText()});
  }
  if (Keep == Log::Everything || failed || !action.unforeseen.empty()) {
    // The move comes last because the confirmation above still reads the action's events.
    Kept.push_back(std::move(action));
  }
}

void Worker::Start() {
  Run(
      "start", [](UiScript&) {},
      [this] {
        TheForm = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
        TheForm->Create();
      });
}

void Worker::Save() {
  if (!FormOpen()) return;
  Run(
      "save", [](UiScript& script) { script.AnswerBox(MbResult::Ok); },
      [this] { TheForm->PressButton(TDlgClient::IdSaveEntry); });
}

void Worker::PressNumber(int digit) {
  if (!FormOpen()) return;
  // The ids of the nine buttons follow one another, so digit 3 presses IdBones1 + 2.
  Run(
      "number", [](UiScript&) {},
      [this, digit] { TheForm->PressButton(TDlgClient::IdBones1 + digit - 1); });
}

void Worker::SelectLine(int id, int line) {
  if (!FormOpen()) return;
  Run(
      "select", [](UiScript&) {}, [this, id, line] { TheForm->SelectLine(id, line); });
}

void Worker::ChangeRegion(int regionLine, int siteLine, int spaceLine) {
  if (!FormOpen()) return;
  // A person knows whether there is work to be asked about.
  const bool asked = TheForm->Workflow().EntrySaved();
  Run(
      "change region",
      [=](UiScript& script) {
        // Planned only when there is saved work, as a Yes without its question would be reported
        // as an unused answer.
        if (asked) script.AnswerBox(MbResult::Yes);
        script.HandleDialog(Choose(regionLine))
            .HandleDialog(Choose(siteLine))
            .HandleDialog(Choose(spaceLine));
      },
      [this] { TheForm->PressButton(TDlgClient::IdChangeRegion); });
}

void Worker::ChangeSite(int siteLine, int spaceLine) {
  if (!FormOpen()) return;
  // Plans no box, unlike ChangeRegion and Exit, so one that comes up here lands among the
  // unforeseen reports.
  Run(
      "change site",
      [=](UiScript& script) {
        script.HandleDialog(Choose(siteLine)).HandleDialog(Choose(spaceLine));
      },
      [this] { TheForm->PressButton(TDlgClient::IdChangeSite); });
}

void Worker::Exit() {
  if (!FormOpen()) return;
  const bool asked = TheForm->Workflow().EntrySaved();
  Run(
      "exit",
      [asked](UiScript& script) {
        if (asked) script.AnswerBox(MbResult::Yes);
      },
      [this] { TheForm->PressButton(TDlgClient::IdExit); });
}

// False before Start, and again once the window is gone although TheForm still holds the object.
bool Worker::FormOpen() const { return TheForm && TheForm->IsWindow(); }

// Loses nothing with Log::TroubleOnly, since Run keeps an action as soon as it has one report.
std::vector<std::string> Worker::Surprises() const {
  std::vector<std::string> surprises;
  for (const Action& action : Kept) {
    for (const std::string& report : action.unforeseen) {
      if (!Expected(report)) surprises.push_back(action.what + ": " + report);
    }
  }
  return surprises;
}

std::string Worker::Transcript() const {
  std::string text;
  for (const Action& action : Kept) {
    text += action.what + ":";
    for (const UiScript::Event& event : action.events) {
      text += " [" + event.Caption + "] " + event.Text + ";";
    }
    for (const std::string& report : action.unforeseen) text += " (seam: " + report + ")";
    text += "\n";
  }
  return text;
}
