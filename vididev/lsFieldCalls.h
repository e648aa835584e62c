// The statistics that the KRS block's statements call on the loaded step and that are not
// built yet: the space averages in polar form. It reads the field data, the current variable
// and the parameters its statement set, and returns without doing anything.
#pragma once

namespace ls {

struct LsContext;

void AveragePolarSPACE(LsContext& c);

}  // namespace ls
