// The profile files of a fully developed flow on the structured grid: a steady serial run of
// one CV along Z (the cross-section of a duct, channel or pipe) with the special datum
// CreateDevVel true writes, at every results save, text tables of the axial mass flux and the
// axial velocity, the turbulence fields and the temperature over the section. Each file is the
// case name followed by its suffix ("_pf.dat", "_ugz.dat", "_ktur.dat", "_epstur.dat",
// "_omtur.dat", "_tg.dat"), written only when its variable exists, and rewritten at every save.
//
// One-dimensional sections (NX or NY is 1): a line "(I5)" with N, then N lines
// "(1x,1Pg12.5,1x,g12.5)" of the CV centre and the value (boundary CVs included); in "_pf.dat"
// the boundary CVs take the density of the calculated CV beside them. Two-dimensional sections:
// a line "(2I10)" with NX and NY, then the X centres, the Y centres and the values (Y outer, X
// inner), each one write of "(6(1pe13.5))".
#pragma once

namespace hc {

struct HcContext;

void stkFinishResults(HcContext& c);

}  // namespace hc
