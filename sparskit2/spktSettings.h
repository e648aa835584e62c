// Settings of the ILUT preconditioner, shared by the two solver families that factorise the
// CSR store (the SPKT Krylov solvers and KIVA_ILU): the fill limit, the drop tolerance (also
// the absolute tolerance of the Krylov solvers) and the capacity of the factor arrays.
#pragma once

#include <optional>

namespace hc {

inline constexpr const char* kSpktLfilKey = "SPKT.LFIL";
inline constexpr const char* kSpktTolKey = "SPKT.TOL";
inline constexpr int kSpktLfilDefault = 9;
inline constexpr double kSpktTolDefault = 1e-8;

struct SpktSettings {
  int mLFIL = kSpktLfilDefault;       // fill limit of ilut ("SPKT.LFIL")
  double mDropTol = kSpktTolDefault;  // drop tolerance of ilut ("SPKT.TOL")
  int mIWK = 0;                       // capacity of the factor arrays mALU and mJLU
};

// Capacity of the factor arrays for nmax rows: (2 nmax + 2)(lfil + 1), which holds the n + 1
// reserved positions and the at most 2 lfil - 1 off-diagonal entries of every row. Computed
// without overflow: a product beyond the integer range gives the largest integer (whose
// allocation then fails and is reported), a fill limit of -1 or less gives 0.
int spktIlutCapacity(int nmax, int lfil);

// The settings of a run: "SPKT.LFIL" and "SPKT.TOL" as the case gives them (nullopt when the
// key is absent: the defaults 9 and 1e-8), and mIWK for the store's allocated row count nmax.
SpktSettings spktSettings(std::optional<int> lfil, std::optional<double> droptol, int nmax);

}  // namespace hc
