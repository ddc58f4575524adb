#pragma once

class QComboBox;

/// Opens box's list and rests the pointer on row without clicking, as a user does on the way to
/// a choice: the list highlights that row (drawn as selected) and is drawn. The headless screen
/// never shows a popup, so the list is drawn as the screen would draw it.
void RestPointerOnRow(QComboBox& box, int row);

/// Closes the open list as the application does when another window takes the focus: no item
/// is chosen.
void CloseListsAsFocusLeaves();
