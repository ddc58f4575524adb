#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/TDlgClient.h"
#include "platform/ui/UiScript.h"

/// Stands in for the person at the screen through a whole run of the capture form, one action
/// at a time. Each action has a script of its own with the answers the worker means to give:
/// OK to "Lable bag now", Yes to "Save changes?", the chooser lines asked for. A box the worker
/// did not plan for (the message of a failure) is answered by the test seam's failure rule and
/// recorded rather than failing the test, so that a run with an injected fault goes on to its
/// end and is judged by what the user was shown and what is left on disk.
class Worker {
 public:
  /// How much of the run is kept: a long run keeps only what went wrong, so that the log does
  /// not grow with it.
  enum class Log { Everything, TroubleOnly };

  /// What one action showed.
  struct Action {
    std::string what;
    std::vector<UiScript::Event> events;  ///< boxes and dialogs, in order
    std::vector<std::string> unforeseen;  ///< what the seam reported (boxes not planned for,
                                          ///< answers not used, choosers not planned for)
  };
  /// One bag the user was asked to label and said OK to.
  struct Confirmation {
    std::string region;            ///< the region shown
    std::string site;              ///< the site code shown
    std::string bones;             ///< the number of bones shown
    long bag = 0;                  ///< the number the box asked to label the bag with
    bool failureFollowed = false;  ///< a failure message came in the same action
    std::string bagShownAfter;     ///< BagText after the action
  };

  /// A worker who has not started the program yet.
  explicit Worker(Log log = Log::Everything) : Keep(log) {}

  /// Starts the program's form (its whole set-up), planning no answers: a ready form asks
  /// nothing.
  void Start();
  /// "&Save entry", answering OK to the bag confirmation.
  void Save();
  /// The number button for digit (1 to 9).
  void PressNumber(int digit);
  /// Chooses line of the form's combo box id.
  void SelectLine(int id, int line);
  /// "Change &Region": Yes when asked to save changes, then the region, site and space lines.
  void ChangeRegion(int regionLine, int siteLine, int spaceLine);
  /// "Change S&ite": the site line, then the space line.
  void ChangeSite(int siteLine, int spaceLine);
  /// "Exit", answering Yes when asked to save changes.
  void Exit();

  /// Whether the form's window is there (actions on a closed form do nothing).
  bool FormOpen() const;
  /// The form Start made.
  TDlgClient& Form() { return *TheForm; }

  /// The actions kept (all, or with Log::TroubleOnly those that showed a failure or surprised
  /// the seam), in order.
  const std::vector<Action>& Actions() const { return Kept; }
  /// The bags confirmed, in order (none kept with Log::TroubleOnly).
  const std::vector<Confirmation>& Confirmations() const { return Confirmed; }
  /// Whether any action showed a failure message (an error, a fatal end, copies not made).
  bool SawFailure() const { return Failures > 0; }
  /// Seam reports other than failure boxes without a planned answer and planned answers not
  /// used: a question or confirmation answered by the failure rule, or a chooser nobody planned.
  std::vector<std::string> Surprises() const;

  /// The kept actions with what each showed, one line each, for a failure's report.
  std::string Transcript() const;

  /// Whether a box is a failure message.
  static bool IsFailureBox(const UiScript::Event& event);

 private:
  void Run(const std::string& what, const std::function<void(UiScript&)>& plan,
           const std::function<void()>& act);

  Log Keep;
  std::unique_ptr<TDlgClient> TheForm;
  std::vector<Action> Kept;
  std::vector<Confirmation> Confirmed;
  int Failures = 0;
};
