// FIELDXY of the KRS block on a grid of identical XY layers (IsNoRefZ): the CSV table
// <PrefixOutFiles>_fieldxy_[z<middle (f10.1)>_]<file-name form>.csv in the output folder of
// one variable at every XY position, the sum over the cells of that position in the layers
// touching the closed Z band ZBegAVE..ZEndAVE divided by the number of such layers.
//
// Header "X,Y,<name>", then rows "X,Y,value" in (1pg12.5,a,1pg12.5,a,1pg12.5), X and Y those of
// the first cell of the position met in storage order. With boundary-layer columns: the
// positions of the regular cells, then one row per layer column; without them: the positions
// of the flow cells, then those of the structure cells, each pass run only when the first
// layer holds cells of its kind. A position is written when a cell filled it, whatever its X.
#pragma once

namespace ls {

struct LsContext;

void FieldXY(LsContext& c);

}  // namespace ls
