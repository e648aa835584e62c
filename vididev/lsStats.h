// The statistics of the current signal: the signal itself, its probability density, its
// autocorrelation with the Taylor scales, its energy spectrum (FFTW's real-to-complex transform)
// and its moving average. The TimeValues block fills the signal from a table's columns (x is
// time), the KRS block from a grid line (x a coordinate); the listing words say Time or Coord,
// Freq or Wave by the block, and in the KRS block the point report of the line follows the items.
//
// Each writes its listing entry (a hyphen header with its catalogue message, numbered items),
// its graph (IsPLOT), its DAT table (IsOUT) and its python script (IsPYTHON). With no samples a
// statistic writes nothing. Signals on which a figure is not defined get a notice instead of
// the figure (console, and listing where the statistic's entry stands):
//   71  a constant signal: no density, graph or table of PDF; SPECTRA's spectrum unnormalised,
//       without graph or table;
//   72  Taylor scales 0 (fewer than 3 lags, b(1) = 0 or 1 - R <= 0);
//   73  AUTOCORR, SPECTRA and SMOOTH on fewer than 2 samples or a smallest spacing of 0 write
//       nothing else.
// A PDF of fewer than 2 bins stops the run (message 70 and the count).
//
// AUTOCORR averages every lag over the same stretch of the signal, its first N - M + 1 samples
// for M lags, so that a long signal gives its scales from all of it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace ls {

struct LsContext;
struct LsSignal;

void lsSignal(LsContext& c);
void lsSignalPDF(LsContext& c);
void lsAutoCorr(LsContext& c);
void lsSpectra(LsContext& c);
void lsSmooth(LsContext& c);

// The SPECTRA statement of both blocks on the current signal, its words from `first` on:
// UseTime (x(N) when it is not given, not above 0 or beyond x(N)), then F0 and A when exactly
// these two follow it; the spacing check, the spectrum, and F0 and UseTime back to -1 and x(N).
void lsSpectraStatement(LsContext& c, int first);
// x(N), the last abscissa of the signal; 0 without samples.
double lsSignalEnd(const LsSignal& sig);

// The smallest and largest value of f (samples that are no number left out).
void lsSignalMinMax(const LsSignal& sig, double& Fmin, double& Fmax);
// The mean and dispersion of f over x by the trapezoidal rule; over a span of 0 (one sample,
// or equal abscissae) the plain mean and root-mean-square deviation of the samples.
void lsSignalMeanDisp(const LsSignal& sig, double& Fm, double& Fd);
// The same for any samples v over the abscissae x.
void lsTrapezoidMeanDisp(std::span<const double> x, std::span<const double> v, double& Fm,
                         double& Fd);

// The -5/3 reference line of a spectrum graph through (F0, A), drawn between the abscissae
// where it meets the largest and the smallest value of the spectrum: 100 points, or none when
// F0 or A is not above 0 or an end of the spectrum is not above 0. stepfirst forms the points'
// step before its multiple (the three-dimensional spectrum's order).
struct LsRefLine {
  std::vector<float> k, e;
};
LsRefLine lsReferenceLine(float F0, float A, float Emax, float Emin, bool stepfirst);

}  // namespace ls
