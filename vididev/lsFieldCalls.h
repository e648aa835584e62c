// The statistics that the KRS block's statements call on the loaded step and that are not
// built yet: the space averages along a direction and in polar form, and the XY sections. Each
// reads the field data, the current variable and the parameters its statement set, and returns
// without doing anything.
#pragma once

namespace ls {

struct LsContext;

void lsAverageSpace(LsContext& c);
void AveragePolarSPACE(LsContext& c);
void FieldXY(LsContext& c);

}  // namespace ls
