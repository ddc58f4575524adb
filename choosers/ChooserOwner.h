#pragma once

/// What a chooser needs of the window that runs it: the capture form implements this, and
/// ListDialog::GetForm finds it in the dialog's owner. The operations the choosers call (apply
/// a region, site or space line; the working bag path; a region file's path) are added here
/// as the choosers come.
class ChooserOwner {
public:
  virtual ~ChooserOwner() = default;
};
