// The wall laws the turbulence models share.
#pragma once

namespace hc {

// The y+ at which the linear law y+ and the log law ln(E·y+)/kappa meet: from y = 11,
// y = ln(E·y)/kappa repeated at most 40 times, until |y_new/y - 1| < 1e-4; the last y_new
// (11.12 with kappa 0.41 and E 8.6).
float acWallFuncYplusLam(float kappa, float E);

}  // namespace hc
