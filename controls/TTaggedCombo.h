#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/LongList.h"
#include "controls/NameListModel.h"
#include "platform/ui/TColor.h"
#include "platform/ui/TComboBox.h"

class QKeyEvent;

/// A drop-down list whose items each carry a hidden 32-bit tag, drawn by the box itself in a
/// bold fixed-pitch font in its own colours while the list is closed (system colours while it
/// is open). Items must be added with AddTagged only, so that item i has the i-th tag; their
/// names are held in one buffer for the whole list.
///
/// Typing finds an item, closed list or open: the keys typed within the usual key interval
/// (QApplication::keyboardInputInterval), blanks included, make one text, searched as
/// FindTypedName says (the start of a name first, then the start of any word, without regard to
/// case or accents). Backspace shortens the text; Esc, a pause or any other key starts anew. In
/// the closed list the item found is chosen as a key press always chose one there (current,
/// shown, and the form told); in the open list it is only highlighted, for Enter to choose.
/// With nothing typed, Esc and a blank do what they always did (Esc goes on to the dialog, a
/// blank opens the closed list).
class TTaggedCombo : public TComboBox {
 public:
  TTaggedCombo(TDialog* parent, int resourceId, int textLimit);

  /// Takes a drop-down list as the box's window and gives it the box's list of names. A screen
  /// reader finds it as a combo box named by its label (see TDialog::NameLabelledControl) whose
  /// value is the current item without the blanks that pad it.
  bool Attach(QWidget* widget) override;

  /// Appends tag and then text as the last item; the item's index. -1, and nothing added,
  /// without a window or when the name or the tag cannot be stored, so tags and items stay in
  /// step.
  int AddTagged(std::string_view text, int32_t tag);
  /// Selects the first item whose text begins with text (without regard to case), searching
  /// from the second item and wrapping to the first; the current item becomes that item, or
  /// none (the shown selection then stays as it was).
  void SelectText(std::string_view text);
  /// Makes item index the current and shown item; -1: none, and none shown.
  void SelectIndex(int index);
  /// The tag of the current item: -1 for none, 0 for an item past the tags.
  int32_t GetTag() const;
  /// Empties the box and its tags; no current item.
  void ClearList() override;
  /// Makes room ahead for the names of count more items of at most nameWidth bytes each, as a
  /// file's count line announces them (see NameList::Reserve); nothing without a window.
  void ReserveList(std::int32_t count, std::int32_t nameWidth);
  /// The clock the pause between typed keys is measured on, in milliseconds (only differences
  /// count): a steady clock until a test gives its own, so that a pause needs no waiting.
  void SetTypingClock(std::function<std::int64_t()> clock);

  /// The colours of the closed list: item text, background of an item that is not selected,
  /// and background of the selected item (also the focus outline of a disabled item).
  void SetTextColour(uint8_t red, uint8_t green, uint8_t blue);
  void SetBackColour(uint8_t red, uint8_t green, uint8_t blue);
  void SetSelColour(uint8_t red, uint8_t green, uint8_t blue);

  /// Draws one item, or the selection field (item -1). A request for a selected item while the
  /// list is closed makes it the current item; in an open list, selected is only highlighted.
  void EvDrawItem(int ctrlId, const DrawItemStruct& info) override;
  /// The user chose item index: it becomes the current item before the form hears of it.
  void EvSelChange(int index) override;

 private:
  class TypingFilter;
  enum class ListShown { Closed, Open };

  void DrawListItem(const DrawItemStruct& info);
  void DrawFocusMark(const DrawItemStruct& info);
  /// Whether a text is being typed: keys came, the last within the key interval.
  bool IsTyping() const;
  /// A key pressed in the closed box or its open list; whether it was taken as typing.
  bool KeyPressed(const QKeyEvent& key, ListShown shown);
  /// Goes to the item found for the text typed (-1: none, nothing changes).
  void GoToTyped(int index, ListShown shown);

  LongList Tags;
  /// The names of the items, owned by the window (none without one).
  QPointer<NameListModel> Items;
  int32_t CurIndex = -1;
  /// Sees the keys of the box and of its list before Qt's own handling does.
  std::unique_ptr<QObject> Typing;
  /// The text typed so far, in the lab's bytes, and when its last key came.
  std::string Typed;
  std::int64_t LastKeyAt = 0;
  std::function<std::int64_t()> Clock;
  // The colours a list has before its owner sets them: red on dark grey, a navy selection. The
  // box's own, not the profile's default colours, which the form gives it.
  TColor TextColour{255, 32, 32};
  TColor BackColour{32, 32, 32};
  TColor SelColour{0, 0, 127};
};
