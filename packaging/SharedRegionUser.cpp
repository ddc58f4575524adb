// One lab worker's run of the capture form in a work folder, for check-package's run of two users
// on one shared region. The packaged program takes no orders once started, so this one, built
// from the same libraries and never installed, is the real form worked headless through the test
// seam: every box and dialog it meets must be the one a worker expects, and anything else is
// printed and ends it with status 1.
//
//   bonarix_shared_region_user FOLDER SAVES [--recover] [--reprint BAG] [--hold | --abandon]
//
//   --recover      Yes to "Recover entries?" at the start (one copy left by an ended run).
//   --reprint BAG  after the saves, "Review entries", find bag BAG and "Print label".
//   --hold         prints "holding" once the labels are done, then waits for a line before Exit.
//   --abandon      ends without Exit, the working copies and the lock left as a crash leaves them.
// Without --abandon the run ends with "Exit" and Yes to "Save changes?".
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture/ReviewDialog.h"
#include "capture/TDlgClient.h"
#include "platform/files/ExecutablePath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"

namespace {

struct Options {
  std::string folder;
  int saves = 0;
  bool recover = false;
  std::string reprintBag;
  enum class End { Exit, HoldThenExit, Abandon } end = End::Exit;
};

bool ReadOptions(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  options.folder = argv[1];
  options.saves = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--recover") {
      options.recover = true;
    } else if (arg == "--reprint" && i + 1 < argc) {
      options.reprintBag = argv[++i];
    } else if (arg == "--hold") {
      options.end = Options::End::HoldThenExit;
    } else if (arg == "--abandon") {
      options.end = Options::End::Abandon;
    } else {
      return false;
    }
  }
  return true;
}

int troubles = 0;

void Trouble(const std::string& what) {
  std::fprintf(stderr, "bonarix_shared_region_user: %s\n", what.c_str());
  ++troubles;
}

// Runs one action with its planned answers; the boxes it shows must carry exactly the captions
// expected, in order, and a dialog counts as "(dialog)".
void Act(const std::string& what, const std::vector<std::string>& expected,
         const std::function<void(UiScript&)>& plan, const std::function<void()>& act) {
  std::vector<std::string> seen;
  {
    UiScript script;
    plan(script);
    act();
    for (const UiScript::Event& event : script.Events()) {
      seen.push_back(event.What == UiScript::Event::Kind::Dialog ? "(dialog)" : event.Caption);
      if (event.What == UiScript::Event::Kind::Box && event.Caption != "Lable bag now" &&
          event.Caption != "Recover entries?" && event.Caption != "Save changes?") {
        Trouble(what + " showed \"" + event.Caption + "\": " + event.Text);
      }
    }
  }
  if (seen != expected) Trouble(what + " did not show the boxes a worker expects");
}

void ReprintLabel(TDlgClient& form, const std::string& bag) {
  Act(
      "the reprint of bag " + bag, {"(dialog)"},
      [&bag](UiScript& script) {
        script.HandleDialog([&bag](TDialog& dialog) {
          auto& review = dynamic_cast<ReviewDialog&>(dialog);
          review.BagToFind.SetText(bag);
          review.PressButton(ReviewDialog::IdFindBag);
          review.PressButton(ReviewDialog::IdPrintLabel);
          review.PressButton(MbResult::Cancel);
        });
      },
      [&form] { form.PressButton(TDlgClient::IdReviewEntries); });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s FOLDER SAVES [--recover] [--reprint BAG] [--hold | --abandon]\n",
                 argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  UiScript::SetFailureHandler(Trouble);
  UiScript::SetRequireScript(true);
  std::filesystem::current_path(options.folder);
  SetExecutablePathForTests(options.folder + "/bonarix");

  auto form = std::make_unique<TDlgClient>(nullptr, CaptureFormTemplateId);
  Act(
      "the start",
      options.recover ? std::vector<std::string>{"Recover entries?"} : std::vector<std::string>{},
      [&options](UiScript& script) {
        if (options.recover) script.AnswerBox(MbResult::Yes);
      },
      [&form] { form->Create(); });
  for (int i = 0; i < options.saves && form->IsWindow(); ++i) {
    Act(
        "a save", {"Lable bag now"}, [](UiScript& script) { script.AnswerBox(MbResult::Ok); },
        [&form] { form->PressButton(TDlgClient::IdSaveEntry); });
  }
  if (!options.reprintBag.empty() && form->IsWindow()) ReprintLabel(*form, options.reprintBag);
  // A label that failed comes back as a box here.
  Act(
      "the labels", {}, [](UiScript&) {}, [&form] { form->Labels.WaitUntilDone(); });

  if (options.end == Options::End::Abandon) return troubles == 0 ? 0 : 1;
  if (options.end == Options::End::HoldThenExit) {
    std::cout << "holding" << std::endl;
    std::string line;
    std::getline(std::cin, line);
  }
  const bool asked = form->Workflow().EntrySaved();
  Act(
      "the exit", asked ? std::vector<std::string>{"Save changes?"} : std::vector<std::string>{},
      [asked](UiScript& script) {
        if (asked) script.AnswerBox(MbResult::Yes);
      },
      [&form] { form->PressButton(TDlgClient::IdExit); });
  if (form->IsWindow()) Trouble("the form is still open after Exit");
  return troubles == 0 ? 0 : 1;
}
