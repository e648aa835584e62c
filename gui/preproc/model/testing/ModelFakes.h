// Recording fakes of the ports of the case model: the tests bind values and lists to them,
// act as the user would (type and leave, click, choose) and check what the model showed and
// asked. Header-only, for the model's tests and the dialogs' ones.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/preproc/model/Ports.h"

namespace cw::testing {

// An edit of either port (with a button or without).
template <class Port>
class FakeEditOf : public Port {
 public:
  std::string Text;
  std::function<void()> OnExit;
  int FocusCount = 0;

  std::string GetText() const override { return Text; }
  void SetText(const std::string& text) override { Text = text; }
  void SetOnExit(std::function<void()> handler) override { OnExit = std::move(handler); }
  void Focus() override { ++FocusCount; }
  // The user types the text and leaves the edit.
  void TypeAndLeave(const std::string& text) {
    Text = text;
    if (OnExit) OnExit();
  }
};

using FakeEdit = FakeEditOf<EditPort>;

class FakeButtonEdit : public FakeEditOf<ButtonEditPort> {
 public:
  std::function<void()> OnButtonClick;

  void SetOnButtonClick(std::function<void()> handler) override {
    OnButtonClick = std::move(handler);
  }
  // The user clicks the button.
  void ClickButton() {
    if (OnButtonClick) OnButtonClick();
  }
};

class FakeCheck : public CheckPort {
 public:
  bool Checked = false;
  std::function<void()> OnClick;

  bool GetChecked() const override { return Checked; }
  void SetChecked(bool checked) override { Checked = checked; }
  void SetOnClick(std::function<void()> handler) override { OnClick = std::move(handler); }
  // The user clicks the box: its state turns over.
  void Click() {
    Checked = !Checked;
    if (OnClick) OnClick();
  }
};

class FakeCombo : public ComboPort {
 public:
  std::vector<std::string> Items;
  int Index = -1;
  std::function<void()> OnChange;

  void SetItems(const std::vector<std::string>& captions) override {
    Items = captions;
    Index = -1;
  }
  int GetIndex() const override { return Index; }
  void SetIndex(int index) override { Index = index; }
  std::function<void()> GetOnChange() const override { return OnChange; }
  void SetOnChange(std::function<void()> handler) override { OnChange = std::move(handler); }
  // The user chooses item i.
  void Choose(int i) {
    Index = i;
    if (OnChange) OnChange();
  }
};

class FakeList : public ListPort {
 public:
  std::vector<ListRow> Rows;
  std::vector<bool> Selected;  // one flag per row

  void Clear() override {
    Rows.clear();
    Selected.clear();
  }
  void AppendRow(const ListRow& row) override {
    Rows.push_back(row);
    Selected.push_back(false);
  }
  void SetRow(int i, const ListRow& row) override { Rows.at(i) = row; }
  void DeleteRow(int i) override {
    Rows.erase(Rows.begin() + i);
    Selected.erase(Selected.begin() + i);
  }
  int SelectedCount() const override {
    int n = 0;
    for (bool s : Selected) n += s ? 1 : 0;
    return n;
  }
  int SelectedIndex() const override {
    for (std::size_t i = 0; i < Selected.size(); ++i)
      if (Selected[i]) return static_cast<int>(i);
    return -1;
  }
  void Select(int i) override {
    Selected.assign(Rows.size(), false);
    Selected.at(i) = true;
  }
  // The captions of the rows.
  std::vector<std::string> Captions() const {
    std::vector<std::string> c;
    for (const ListRow& r : Rows) c.push_back(r.Caption);
    return c;
  }
};

// Records every box; a question is answered with the next of Answers (Yes when none is left).
class RecordingNotifier : public UserNotifier {
 public:
  std::vector<std::string> Errors;
  std::vector<std::string> Questions;
  std::vector<bool> Answers;

  void ErrorBox(const std::string& text) override { Errors.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    Questions.push_back(text);
    if (Answers.empty()) return true;
    const bool a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
};

}  // namespace cw::testing
