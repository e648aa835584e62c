// What the editable lists of the case (zones, variables, patches, conditions) share with the
// list view they are bound to: the rows are filled from the entries, a new entry's row is
// appended and selected, and delete and move act only on exactly one selected row.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"

namespace cw {

// The index of the one selected row of the view; -1 when no view is bound or not exactly one
// row is selected.
inline int OneSelectedRow(const ListPort* view) {
  if (view == nullptr || view->SelectedCount() != 1) return -1;
  return view->SelectedIndex();
}

// Clears the view and adds one row per entry: rowOf(i) for i = 0 .. count - 1.
template <class RowOf>
void FillRows(ListPort& view, int count, RowOf rowOf) {
  view.Clear();
  for (int i = 0; i < count; ++i) view.AppendRow(rowOf(i));
}

// Appends the row of a new entry (the index-th) and makes it the selected one; nothing
// without a view.
inline void AppendSelected(ListPort* view, int index, const ListRow& row) {
  if (view == nullptr) return;
  view->AppendRow(row);
  view->Select(index);
}

// Deletes the entry of the one selected row and its row; false when not exactly one valid row
// is selected.
template <class Entry>
bool DeleteSelectedEntry(std::vector<Entry>& items, ListPort* view, ModelState& state) {
  const int i = OneSelectedRow(view);
  if (i < 0 || i >= static_cast<int>(items.size())) return false;
  items.erase(items.begin() + i);
  view->DeleteRow(i);
  state.ProjectChanged = true;
  return true;
}

// The entry of the one selected row changes places with the next (direction 1) or the previous
// one, both rows rewritten (rowOf(i)) and the moved one selected; the case is changed whenever
// one row is selected, also when the row is already at the end.
template <class Entry, class RowOf>
void MoveSelectedEntry(std::vector<Entry>& items, ListPort* view, ModelState& state, int direction,
                       RowOf rowOf) {
  const int i = OneSelectedRow(view);
  if (i < 0) return;
  state.ProjectChanged = true;
  const int j = direction == 1 ? i + 1 : i - 1;
  const int n = static_cast<int>(items.size());
  if (i >= n || j < 0 || j >= n) return;
  std::swap(items[i], items[j]);
  view->SetRow(i, rowOf(i));
  view->SetRow(j, rowOf(j));
  view->Select(j);
}

// The name becomes the new one when they differ (ASCII letter case aside): the case is changed.
inline void RenameEntry(std::string& name, const std::string& newName, ModelState& state) {
  if (SameAsciiCase(name, newName)) return;
  name = newName;
  state.ProjectChanged = true;
}

// A list of named entries (Entry has Name) bound to a list view: what the lists of special data,
// user fields, porous zones and vectors share. Derived gives the row of an entry, RowOf(i).
template <class Entry, class Derived>
class TANamedList {
 public:
  ListPort* ListView = nullptr;  // not owned
  std::vector<Entry> Items;      // in order; a name may stand twice

  int Count() const { return static_cast<int>(Items.size()); }
  const std::string& GetName(int index) const { return Items.at(index).Name; }
  // The first entry of the name (ASCII letter case aside), -1 when none.
  int IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
      if (SameAsciiCase(Items[i].Name, name)) return i;
    return -1;
  }
  // The name becomes the new one unless they differ in letter case alone.
  void Rename(int index, const std::string& name) {
    RenameEntry(Items.at(index).Name, name, *State);
  }
  // The entry of the one selected row with its row.
  void DeleteSelected() { DeleteSelectedEntry(Items, ListView, *State); }
  // Binds the view (null unbinds) and fills it with one row per entry.
  void SetListView(ListPort* view) {
    ListView = view;
    if (view != nullptr) FillRows(*view, Count(), [this](int i) { return Self().RowOf(i); });
  }
  void UpdateItem(int index) {
    if (ListView != nullptr) ListView->SetRow(index, Self().RowOf(index));
  }

 protected:
  explicit TANamedList(ModelState& state) : State(&state) {}
  // Appends the entry (changed: the case is changed; false leaves a change made before), its
  // row selected; its index.
  int AppendEntry(Entry entry, bool changed) {
    Items.push_back(std::move(entry));
    if (changed) State->ProjectChanged = true;
    const int i = Count() - 1;
    AppendSelected(ListView, i, Self().RowOf(i));
    return i;
  }
  ModelState* State;

 private:
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace cw
