#pragma once

#include <string_view>

/// What the capture workflow needs of the window it serves: the person's answers, and word of
/// the changes the window shows. The workflow composes every text; the window only shows it.
class WorkflowUser {
 public:
  enum class Icon { Information, Exclamation, Question };
  enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel };
  enum class Answer { Ok, Cancel, Yes, No };

  virtual ~WorkflowUser() = default;

  /// A message with text and caption (the lab's bytes); the button pressed.
  virtual Answer Ask(std::string_view text, std::string_view caption, Icon icon,
                     Buttons buttons) = 0;
  /// The form goes on after the error's one message.
  virtual void ReportError(std::string_view message) = 0;
  /// The run ends: the message at once. The workflow ends itself (EndFatally) and its caller
  /// returns at once with its failure; the window ends only after that call has returned,
  /// never from inside it.
  virtual void FatalError(std::string_view message) = 0;
  /// The current site's bag number, or its being full, changed.
  virtual void BagNumberChanged() {}
};
