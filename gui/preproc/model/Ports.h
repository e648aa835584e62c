// The small ports through which the case model reaches one dialog control and the user: the
// values of the case bind to them (an edit, a check box, a combo box), the lists to a list
// view, and every box of the model goes through a UserNotifier. The dialogs hand Qt adapters
// over; the tests hand the recording fakes of testing/ModelFakes.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cw {

// A one-line text edit.
class EditPort {
 public:
  virtual ~EditPort() = default;
  virtual std::string GetText() const = 0;
  // Shows the text; the exit routine is not called.
  virtual void SetText(const std::string& text) = 0;
  // The routine called when the edit loses the focus (an empty one: none).
  virtual void SetOnExit(std::function<void()> handler) = 0;
  // Gives the focus back to the edit in its form (after an error box).
  virtual void Focus() = 0;
};

// A one-line edit with a button beside it (a variant's edit: the button opens its dialog).
class ButtonEditPort : public EditPort {
 public:
  // The routine called when the user clicks the button (an empty one: none).
  virtual void SetOnButtonClick(std::function<void()> handler) = 0;
};

// A check box.
class CheckPort {
 public:
  virtual ~CheckPort() = default;
  virtual bool GetChecked() const = 0;
  // Shows the state; the click routine is not called.
  virtual void SetChecked(bool checked) = 0;
  // The routine called when the user clicks the box (an empty one: none).
  virtual void SetOnClick(std::function<void()> handler) = 0;
};

// A drop-down list of captions.
class ComboPort {
 public:
  virtual ~ComboPort() = default;
  // SetItems and SetIndex change what is shown; the change handler is not called.
  virtual void SetItems(const std::vector<std::string>& captions) = 0;
  virtual int GetIndex() const = 0;  // -1: none
  virtual void SetIndex(int index) = 0;
  // The change handler now in place (a dialog's own one), and its replacement.
  virtual std::function<void()> GetOnChange() const = 0;
  virtual void SetOnChange(std::function<void()> handler) = 0;
};

// One row of a list view: its caption, the texts of the further columns and its check mark.
struct ListRow {
  std::string Caption;
  std::vector<std::string> SubItems;
  bool Checked = false;
};

// A list view of rows (0-based).
class ListPort {
 public:
  virtual ~ListPort() = default;
  virtual void Clear() = 0;
  virtual void AppendRow(const ListRow& row) = 0;
  virtual void SetRow(int i, const ListRow& row) = 0;
  virtual void DeleteRow(int i) = 0;
  virtual int SelectedCount() const = 0;
  // The first selected row, -1 when none is selected.
  virtual int SelectedIndex() const = 0;
  // Makes row i the one selected row (and shows it).
  virtual void Select(int i) = 0;
};

// The boxes of the model; texts are UTF-8, their lines broken by "\n".
class UserNotifier {
 public:
  virtual ~UserNotifier() = default;
  // An error box with the error icon and one button Yes.
  virtual void ErrorBox(const std::string& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace cw
