// The closing sections every K-file carries, which the cases of the run tests leave empty.
#pragma once

#include <string>

namespace runtest {

inline const std::string kEmptyModelSections =
    "[Porous Models]\n"
    "[Turbulence]\n"
    "[User Variables]\n"
    "[User Scalars]\n"
    "[Vector Variables]\n"
    "[User Event]\n"
    "[User Fortran Fields]\n"
    "[User Fortran Variables]\n"
    "[User Fortran Subroutines]\n";

}  // namespace runtest
