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

}  // namespace cw
