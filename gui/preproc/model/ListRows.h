// What the editable lists of the case (zones, variables, patches, conditions) share with the
// list view they are bound to: the rows are filled from the entries, a new entry's row is
// appended and selected, and delete and move act only on exactly one selected row.
#pragma once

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

}  // namespace cw
