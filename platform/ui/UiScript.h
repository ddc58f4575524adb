#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class TDialog;

/// The test seam: stands in for the person at the screen. While a script is installed (it
/// installs itself on construction and uninstalls on destruction; one at a time), message boxes
/// and modal dialogs take their next step from it, in the order the steps were queued, instead
/// of waiting for a person:
/// - a message box records (text, caption, style) and returns its step's answer;
/// - a modal dialog, after its SetupWindow, is handed to its step's handler, which works it
///   through the dialog's own operations (SelectLine, PressButton, ...); the dialog ends as it
///   would on screen;
/// - TApplication::Run, once the main window is up, runs the queued running steps and then
///   ends the run if they left the main window open.
/// Anything the script did not expect (a box when a dialog step is next, no step left, a
/// dialog left open, steps never used) is reported through the failure handler and answered
/// with Cancel (2), so a test never hangs.
class UiScript {
 public:
  using DialogHandler = std::function<void(TDialog&)>;

  /// What the script saw, in order.
  struct Event {
    enum class Kind { Box, Dialog } What;
    std::string Text;     ///< a box's text; empty for a dialog
    std::string Caption;  ///< the box's or the dialog's caption (after its SetupWindow)
    int Style = 0;        ///< a box's style
  };

  UiScript();
  /// Reports the steps that were never used, then uninstalls.
  ~UiScript();
  UiScript(const UiScript&) = delete;
  UiScript& operator=(const UiScript&) = delete;

  /// Queues the answer to the next message box (1 OK, 2 Cancel, 6 Yes, 7 No); an answer that is
  /// not one of the box's buttons is a failure.
  UiScript& AnswerBox(int answer);
  /// Queues the handler of the next modal dialog.
  UiScript& HandleDialog(DialogHandler handler);
  /// Queues a step that TApplication::Run takes once its main window is up.
  UiScript& WhenRunning(std::function<void()> step);

  /// Everything seen so far.
  const std::vector<Event>& Events() const { return Seen; }
  /// The message boxes seen so far.
  std::vector<Event> Boxes() const;

  /// The installed script, or none.
  static UiScript* Current();
  /// Where failures go (the test main sends them to the test framework; none: stderr).
  /// Returns the handler it replaces.
  static std::function<void(const std::string&)> SetFailureHandler(
      std::function<void(const std::string&)> handler);
  /// When set (the test main sets it), a box, a dialog or a run with no script installed is a
  /// failure answered with Cancel instead of waiting for a person.
  static void SetRequireScript(bool required);

  // For the window layer.
  /// The answer to a message box, from the installed script (or the failure rule).
  static int TakeBox(const std::string& text, const std::string& caption, int style);
  /// Hands a modal dialog to the installed script; false when the failure rule ended it.
  static bool TakeDialog(TDialog& dialog);
  /// The running steps to take (moved out of the script).
  static std::vector<std::function<void()>> TakeRunningSteps();
  /// Whether boxes and dialogs are answered without a person (a script, or the failure rule).
  static bool Headless();
  /// Reports a failure through the handler.
  static void Fail(const std::string& what);

 private:
  struct Step {
    bool IsBox;
    int Answer;
    DialogHandler Handler;
  };
  std::deque<Step> Steps;
  std::vector<std::function<void()>> Running;
  std::vector<Event> Seen;
};
