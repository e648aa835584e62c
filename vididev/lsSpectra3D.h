// The three-dimensional kinetic-energy spectrum of the KRS block (SPECTRA3D) on a uniform cube
// of n^3 level-0 cells, n a power of two.
//
// Each velocity component goes through FFTW's real-to-complex 3-D transform; the energy
// 0.5 |X(k)|^2 / n^6 of every wave vector k of the n^3 lattice (wave numbers -n/2+1..n/2 in each
// direction, a vector outside the transform's half taken from its conjugate mirror) is summed
// over the components. EK_3D, their total, equals EVAL, the mean of 0.5 u.u over the cells, for
// any field. The vectors are gathered into spherical shells of the wave number by the model
// ModelSpectra3D chose: Oskren (1) shares a vector's energy, times 4 pi r^2, between the shells
// below and above its radius r and divides each shell by its weight; Tessaro (2) adds it to the
// nearest shell. Listing, graph (IsPLOT, logarithmic axes, an optional -5/3 reference line) and
// the "-spect3d-" table under the file-name form UXYZ.
#pragma once

namespace ls {

struct LsContext;

void Spectra3D(LsContext& c);

}  // namespace ls
