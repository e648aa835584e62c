/*
 * Computes the statistics of the current signal (the series itself, PDF, autocorrelation,
 * spectrum, smoothing) and reports them. They read c.signal, c.var and the parameters in c.stat,
 * which the caller must set beforehand. Results go to the listing, to a plot shown under IsPLOT,
 * and last to lsWritePythonPlot with the arrays of the result. The graph state in c is shared, so
 * lsBeginPlot has to run before graphs are added. lsSpectraStatement wraps lsSpectra: it takes
 * UseTime and the reference point from the script's words and puts UseTime and F0 back afterwards.
 */
#include "vididev/lsStats.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ftools/atNumeric.h"
#include "ftools/fformat.h"
#include "ftools/lsScript.h"
#include "vididev/lsContext.h"
#include "vididev/lsFftw.h"
#include "vididev/lsLineSignal.h"

namespace ls {

namespace {

// The numbers of the statistics go in steps of two because statmsg adds 1 under IsFluct: the PDF
// uses 18, or 19 for fluctuations. A new statistic needs such a pair.
constexpr int kMsgSignal = 16, kMsgPDF = 18, kMsgAuto = 20, kMsgSpectrum = 22, kMsgSmooth = 24;
constexpr int kMsgAlloc = 29, kMsgBins = 70, kMsgConstant = 71, kMsgTaylor = 72, kMsgNoStep = 73;
constexpr float kLsMinus53 = -1.6666666f;  // the slope of the reference line

const std::string kHyphens = " " + std::string(58, '-');

// ---- the listing entry -------------------------------------------------------------------

void put(LsContext& c, std::string_view line) {
  c.units.listing.write_line(line);
}

// The message of a statistic: the plain one, or the next under IsFluct.
std::string statmsg(const LsContext& c, int msg) {
  return lsMsg(c.main, c.set.IsFluct ? msg + 1 : msg);
}

// The three header lines: hyphens, " ---    " and the message (and the tail), hyphens; after an
// empty line.
void header(LsContext& c, int msg, std::string_view tail = "") {
  put(c, "");
  put(c, kHyphens);
  put(c, " ---    " + statmsg(c, msg) + std::string(tail));
  put(c, kHyphens);
}

// A numbered item: its 37-character label, a blank and the value as (1pg12.5); an integer
// comes out as a plain integer right-aligned in 12 characters.
void item(LsContext& c, std::string_view label, ft::FArg v) {
  static const ft::FFormat f("(a,1x,1pg12.5)");
  const ft::FArg a[2] = {label, v};
  put(c, ft::fwrite(f, a));
}
void itemcount(LsContext& c, std::string_view label, std::int64_t v) {
  static const ft::FFormat f("(a,1x,i10)");
  const ft::FArg a[2] = {label, v};
  put(c, ft::fwrite(f, a));
}
void itemsignal(LsContext& c) {
  put(c, " 1. Signal.........................= " + ft::trimr(c.var.name));
}

// The KRS block's point report, from item `first`.
void pointreport(LsContext& c, std::int32_t first) {
  if (!c.stat.IsTimeBlock) lsReportLineDir(c, first);
}

// A notice on the console, and on the listing where the statistic's entry stands.
void notice(LsContext& c, int msg, bool listing) {
  const std::string text = lsMsg(c.main, msg);
  os::writeconsole(text);
  if (listing) put(c, text);
}

// True when the signal has a step: AUTOCORR, SPECTRA and SMOOTH write nothing but notice 73
// on fewer than 2 samples or a smallest spacing that is not above 0.
bool hasstep(LsContext& c) {
  // AUTOCORR and SPECTRA divide by dxmin, and the lag clamp in lsAutoCorr relies on N being at
  // least 2. A dxmin that is not a number fails the test as well.
  if (c.signal.N >= 2 && c.signal.dxmin > 0) return true;
  // The callers ask before they write their header, so the notice stays off the listing, where it
  // would stand without an entry.
  notice(c, kMsgNoStep, false);
  return false;
}

// The title of a result's table and python script: message and display name.
std::string tabletitle(const LsContext& c, int msg) {
  return statmsg(c, msg) + " " + ft::trimr(c.var.name);
}

// sum of a[i] b[i], i < n, in four partial sums.
double dot(const double* a, const double* b, std::size_t n) {
  // Four independent sums let the processor overlap the additions. Floating-point addition depends
  // on the order, so another grouping can change the last digits of the correlations.
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  // The up to three products left over go to s0.
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

// ---- Signal ------------------------------------------------------------------------------

void lsSignal(LsContext& c) {
  const LsSignal& s = c.signal;
  if (s.N == 0) return;
  const std::string name = ft::trimr(c.var.name);
  lsBeginPlot(c, kMsgSignal, kMsgSignal + 1, s.xname, name);
  if (c.set.IsPLOT) {
    lsAddLineGraph8(c.graph, c.set.colours, name, s.x, s.f);
    lsRunScriptPlot(c.graph, c.main);
  }
  // In a time block the signal gets no listing entry, just the plot and the table.
  if (!c.stat.IsTimeBlock) {
    header(c, kMsgSignal, " \"" + name + " \"");
    pointreport(c, 1);
  }
  lsWritePythonPlot(c, tabletitle(c, kMsgSignal), "-signal-", s.xname, name, "", s.x, s.f);
}

// ---- mean, dispersion, extremes ----------------------------------------------------------

void lsSignalMinMax(const LsSignal& sig, double& Fmin, double& Fmax) {
  // Comparisons with a NaN are false, so the negated tests below take the first number for both
  // extremes. A signal that is empty or holds no numbers returns NaN twice.
  Fmin = Fmax = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < static_cast<std::size_t>(sig.N); ++i) {
    const double v = sig.f[i];
    if (std::isnan(v)) continue;
    if (!(v >= Fmin)) Fmin = v;  // the first number, then each smaller one
    if (!(v <= Fmax)) Fmax = v;
  }
}

// Integrates over x, so unevenly spaced samples count by the interval they cover. For x = 0, 1, 3
// and v = 0, 2, 2 the mean is (1 * 1 + 2 * 2) / 3 = 1.667, where the plain mean would be 1.333. Fd
// is the root of the squared deviation integrated the same way, here 0.745. If the spans differ in
// length, the excess of the longer one is ignored; empty input gives 0 for both.
void lsTrapezoidMeanDisp(std::span<const double> x, std::span<const double> v, double& Fm,
                         double& Fd) {
  const std::size_t n = std::min(x.size(), v.size());
  Fm = Fd = 0;
  if (n == 0) return;
  const double T = x[n - 1] - x[0];
  // A single sample always lands here, as its span is 0 and the division by T below would fail.
  if (T == 0) {  // no span to integrate over: the samples' plain mean and deviation
    for (std::size_t i = 0; i < n; ++i) Fm += v[i];
    Fm /= static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) Fd += (v[i] - Fm) * (v[i] - Fm);
    Fd = std::sqrt(Fd / static_cast<double>(n));
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) Fm += (x[i + 1] - x[i]) * (v[i] + v[i + 1]) / 2;
  Fm /= T;
  for (std::size_t i = 0; i + 1 < n; ++i)
    Fd += (x[i + 1] - x[i]) * ((v[i] - Fm) * (v[i] - Fm) + (v[i + 1] - Fm) * (v[i + 1] - Fm)) / 2;
  Fd = std::sqrt(Fd / T);
}

void lsSignalMeanDisp(const LsSignal& sig, double& Fm, double& Fd) {
  const auto n = static_cast<std::size_t>(sig.N);
  // first(n) requires x and f to hold at least N values, which lsAllocSignal provides.
  lsTrapezoidMeanDisp(std::span(sig.x).first(n), std::span(sig.f).first(n), Fm, Fd);
}

// ---- PDF ---------------------------------------------------------------------------------

void lsSignalPDF(LsContext& c) {
  const LsSignal& s = c.signal;
  const std::int32_t K = c.stat.NoBins;
  // The bin width divides by K - 1, so one bin is not enough. The test precedes the one for an
  // empty signal, so a bad count stops the run even without samples.
  if (K < 2) lsError(c.script, lsMsg(c.main, kMsgBins) + " " + std::to_string(K));
  if (s.N == 0) return;
  double Fmin = 0, Fmax = 0, Fm = 0, Fd = 0;
  lsSignalMinMax(s, Fmin, Fmax);
  lsSignalMeanDisp(s, Fm, Fd);
  // Shared by both ways out: a constant signal gets the same entry, followed by the notice, but no
  // plot or table.
  const auto listing = [&] {
    header(c, kMsgPDF);
    itemsignal(c);
    item(c, " 2. Mean...........................= ", Fm);
    item(c, " 3. Dispersion.....................= ", Fd);
    item(c, " 4. Min. Value.....................= ", Fmin);
    item(c, " 5. Max. Value.....................= ", Fmax);
    pointreport(c, 6);
  };
  // Equal extremes would make the bin width 0, and a zero Fd could not scale the abscissa.
  if (Fmax == Fmin || Fd == 0) {
    listing();
    notice(c, kMsgConstant, true);
    return;
  }
  const auto nb = static_cast<std::size_t>(K);
  std::vector<double> xpdf(nb), fpdf(nb, 0.0);
  // Dividing by K - 1 puts the left edge of the last bin on Fmax. With Fmin = 0, Fmax = 4 and K =
  // 3, h is 2 and the left edges are 0, 2 and 4: a sample of 3 has q = 1.5 and goes to bin 1, the
  // sample 4 to bin 2.
  const double h = (Fmax - Fmin) / (K - 1);
  for (std::size_t k = 0; k < nb; ++k) xpdf[k] = Fmin + static_cast<double>(k) * h;
  float count = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.N); ++i) {
    const double v = s.f[i];
    if (std::isnan(v)) continue;  // a sample that is no number is not binned
    const double q = (v - Fmin) / h;
    // Checked before the cast, because converting an out-of-range or NaN value to an integer is
    // undefined.
    if (!(q >= 0 && q < K)) continue;
    // the largest sample in the last bin, whose left edge is Fmax, whatever the rounding
    const std::size_t k = v == Fmax ? nb - 1 : static_cast<std::size_t>(q);
    if (k >= nb) continue;
    fpdf[k] += 1;
    count += 1;
  }
  for (std::size_t k = 0; k < nb; ++k) {
    // Dividing by count and h gives a density per unit of F; the factor Fd turns it into a density
    // of (F - Fm) / Fd. The values times the scaled bin width h / Fd therefore add up to 1.
    fpdf[k] = fpdf[k] / count / h * Fd;
    // The abscissas remain left edges of the bins, not their centres.
    xpdf[k] = (xpdf[k] - Fm) / Fd;
  }
  listing();
  lsBeginPlot(c, kMsgPDF, kMsgPDF + 1, "(F-Fm)/Fd", "P");
  if (c.set.IsPLOT) {
    lsAddBar8(c.graph, c.set.colours, ft::trimr(c.var.name), xpdf, fpdf);
    lsRunScriptPlot(c.graph, c.main);
  }
  lsWritePythonPlot(c, tabletitle(c, kMsgPDF), "-pdf-", "(F-Fm)/Fd", "P", "", xpdf, fpdf);
}

// ---- AUTOCORR ----------------------------------------------------------------------------

void lsAutoCorr(LsContext& c) {
  const LsSignal& s = c.signal;
  if (s.N == 0 || !hasstep(c)) return;
  const bool time = c.stat.IsTimeBlock;
  header(c, kMsgAuto);
  const std::int32_t N = s.N;
  // lags: nint(MaxTime / dx) + 1, at least 1 and at most N div 2
  std::int32_t q = 0;
  // The sum is 64-bit so that adding 1 to the largest 32-bit q cannot overflow. If nintfits
  // reports failure, the longest permitted lag count N / 2 is used.
  const std::int64_t lags =
      ft::nintfits(static_cast<float>(c.stat.MaxTime / s.dxmin), q) ? std::int64_t{q} + 1 : N / 2;
  // hasstep guarantees N >= 2, so N / 2 is at least 1 and the clamp's bounds are in order. With N
  // = 1000, dx = 0.01 and MaxTime = 2 there are 201 lags; MaxTime = 20 would ask for 2001 and gets
  // 500.
  const auto M = static_cast<std::int32_t>(std::clamp<std::int64_t>(lags, 1, N / 2));
  itemsignal(c);
  item(c, time ? " 2. MaxTime(Signal)................= " : " 2. MaxCoord(Signal)...............= ",
       s.x[static_cast<std::size_t>(N - 1)]);
  item(c, time ? " 3. MaxTime(AutoCorr)..............= " : " 3. MaxCoord(AutoCorr).............= ",
       s.x[static_cast<std::size_t>(M - 1)]);
  // Lags are counted in samples and converted with the smallest spacing, so tau matches the
  // abscissa only where the samples are evenly spaced.
  const auto dt = static_cast<float>(s.dxmin);
  const auto nm = static_cast<std::size_t>(M);
  std::vector<double> tau(nm), b(nm);
  // every lag over the same W = N - M pairs (the whole signal but the longest lag): the mean
  // of (f(j) f2(j+k-1) + f(j+1) f2(j+k)) / 2, j = 1..W, the trapezoid of the W + 1 products
  // f(j) f2(j+k-1)
  const double* f = s.f.data();
  const double* f2 = s.f2.data();
  // Keeps the reads inside f2: the longest lag starts at M - 1 and reaches M - 1 + W = N - 1, the
  // last sample. For N = 10 and M = 5, W is 5 and that lag pairs f[0..5] with f2[4..9].
  const std::size_t W = static_cast<std::size_t>(N) - nm;
  for (std::size_t k = 1; k <= nm; ++k) {
    tau[k - 1] = static_cast<float>(k - 1) * dt;
    const double* g = f2 + (k - 1);
    // dot covers W + 1 products; taking off half of the first and the last gives the trapezoid's
    // end weights.
    const double sum = dot(f, g, W + 1) - (f[0] * g[0] + f[W] * g[W]) / 2;
    b[k - 1] = sum / static_cast<double>(W);
  }
  float micro = 0, macro = 0;
  bool undefined = false;
  // Only a single variable is normalised to R(0) = 1 and gets Taylor scales. For a pair the raw
  // correlation is kept, titled B, and both scales are listed as 0.
  if (c.var.iPHI2 == 0) {
    if (b[0] != 0) {
      // Copied because the loop overwrites b[0] in its first pass, and the later lags still need
      // the old value.
      const double b1 = b[0];
      double sum = 0;
      for (double& v : b) {
        v /= b1;
        sum += v;
      }
      // The macro scale is the integral of R over the lags, as a rectangle sum that includes lag
      // 0.
      macro = static_cast<float>(dt * sum);
      // Near lag 0, R is taken as the parabola 1 - (tau / micro)^2, hence micro = tau / sqrt(1 -
      // R). The estimates from lags 1 and 2 are averaged: dt = 0.1 with R = 0.96 and 0.84 gives
      // 0.1 / 0.2 and 0.2 / 0.4, both 0.5. M >= 3 must be tested first so that b[2] exists, and R
      // must lie below 1 at both lags for the roots.
      if (M >= 3 && 1 - b[1] > 0 && 1 - b[2] > 0)
        micro = 0.5f * (static_cast<float>(dt / std::sqrt(1 - b[1])) +
                        static_cast<float>(2 * dt / std::sqrt(1 - b[2])));
      else
        undefined = true;
    } else {
      undefined = true;
    }
    // Clears a macro scale that may already have been computed, so the listing shows 0 for both
    // beside the notice.
    if (undefined) micro = macro = 0;
  }
  item(c, time ? " 4. Time(Taylor Micro).............= " : " 4. Length(Taylor Micro)...........= ",
       micro);
  item(c, time ? " 5. Time(Taylor Macro).............= " : " 5. Length(Taylor Macro)...........= ",
       macro);
  pointreport(c, 6);
  if (undefined) notice(c, kMsgTaylor, true);
  const std::string_view ytitle = c.var.iPHI2 == 0 ? "R" : "B";
  const std::string name = ft::trimr(c.var.name);
  lsBeginPlot(c, kMsgAuto, kMsgAuto + 1, s.xname, ytitle);
  if (c.set.IsPLOT) {
    lsAddLineGraph8(c.graph, c.set.colours, name, tau, b);
    lsAddMarkerGraph8(c.graph, c.set.colours, name, tau, b);
    lsRunScriptPlot(c.graph, c.main);
  }
  lsWritePythonPlot(c, tabletitle(c, kMsgAuto), "-auto-", "Tau", ytitle, "", tau, b);
}

// ---- SPECTRA -----------------------------------------------------------------------------

LsRefLine lsReferenceLine(float F0, float A, float Emax, float Emin, bool stepfirst) {
  LsRefLine r;
  // The negated tests also turn away NaN. The returned line is then empty, and callers have to
  // check for that before adding it to a plot.
  if (!(F0 > 0) || !(A > 0) || !(Emax > 0) || !(Emin > 0)) return r;
  // C puts the line E = C k^(-5/3) through (F0, A). Solving for k gives (E / C)^(-3/5), so the
  // line runs exactly from Emax to Emin. With F0 = 8 and A = 1, C is 32; Emax = 32 and Emin = 1
  // give k from 1 to 8.
  const float C = A / std::pow(F0, kLsMinus53);
  const float k1 = std::pow(Emax / C, -0.6f), k2 = std::pow(Emin / C, -0.6f);
  r.k.resize(100);
  r.e.resize(100);
  for (int i = 0; i < 100; ++i) {
    const auto fi = static_cast<float>(i);
    // Both forms are the same straight division of k1..k2 into 99 steps but round differently in
    // single precision. lsSpectra passes false and Spectra3D true, so merging them could shift the
    // last digits of one.
    const float k = stepfirst ? k1 + (k2 - k1) / 99 * fi : k1 + fi * (k2 - k1) / 99;
    r.k[static_cast<std::size_t>(i)] = k;
    r.e[static_cast<std::size_t>(i)] = C * std::pow(k, kLsMinus53);
  }
  return r;
}

void lsSpectra(LsContext& c) {
  const LsSignal& s = c.signal;
  if (s.N == 0 || !hasstep(c)) return;
  const bool time = c.stat.IsTimeBlock;
  header(c, kMsgSpectrum);
  itemsignal(c);
  const std::int32_t N = s.N;
  // used samples: nint(UseTime / dx) + 1, or all of them
  std::int32_t q = 0;
  std::int64_t used =
      ft::nintfits(static_cast<float>(c.stat.UseTime / s.dxmin), q) ? std::int64_t{q} + 1 : N;
  // A request for one sample or fewer, or for more than the signal holds, falls back to the whole
  // signal.
  if (used <= 1 || used > N) used = N;
  auto n = static_cast<std::int32_t>(used);
  // An odd count loses its last sample, so 1001 becomes 1000 with m = 500. As N is at least 2, n
  // never drops below 2.
  if (n % 2 != 0) n -= 1;
  const std::int32_t m = n / 2;
  // T is the abscissa of the last used sample, not a difference, so the frequency step 1 / T
  // counts from abscissa 0.
  const double T = s.x[static_cast<std::size_t>(n - 1)];
  const auto df = static_cast<float>(1 / T);
  item(c, time ? " 2. Time(end)......................= " : " 2. Coord(end).....................= ",
       s.x[static_cast<std::size_t>(N - 1)]);
  item(c,
       time ? " 3. UseTime(end)...................= " : " 3. UseCoord(end)..................= ", T);
  itemcount(
      c,
      time ? " 4. NoTimeData.....................= " : " 4. NoXYZData......................= ", N);
  itemcount(c, " 5. NoUseData......................= ", n);
  item(c, time ? " 6. NoFreqData.....................= " : " 6. NoWaveData.....................= ",
       std::int64_t{m + 1});
  item(c, time ? " 7. dFrequency.....................= " : " 7. dWave..........................= ",
       df);
  item(c, time ? " 8. Freq(Nyquist)..................= " : " 8. Wave(Nyquist)..................= ",
       static_cast<float>(m) * df);

  // the transform of the n used samples: no mean removed, no window
  const auto nn = static_cast<std::size_t>(n), nm = static_cast<std::size_t>(m);
  FftwArray<double> sarr(fftw_alloc_real(nn));
  // A real transform of n samples yields n / 2 + 1 coefficients, from the mean at 0 up to index m.
  FftwArray<fftw_complex> X(fftw_alloc_complex(nm + 1));
  if (!sarr || !X) lsError(c.script, lsMsg(c.main, kMsgAlloc) + " SPECTRA");
  std::copy_n(s.f.data(), nn, sarr.get());
  // FFTW_ESTIMATE plans without touching the arrays. A measuring flag would overwrite the samples,
  // which are copied in beforehand and read again below for the mean and the energies.
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, sarr.get(), X.get(), FFTW_ESTIMATE);
  fftw_execute_dft_r2c(plan, sarr.get(), X.get());
  const double n2 = static_cast<double>(n) * static_cast<double>(n);
  std::vector<double> EK(nm), index(nm), freq(nm);
  float sumek = 0;
  // Starts at 1: the coefficient of the mean is left out of the plotted spectrum and enters
  // through z0 in the sum alone.
  for (std::size_t k = 1; k <= nm; ++k) {
    const double* z = X.get()[k];
    EK[k - 1] = (z[0] * z[0] + z[1] * z[1]) / n2;
    index[k - 1] = static_cast<double>(k);
    freq[k - 1] = static_cast<float>(k) * df;
    sumek += static_cast<float>(EK[k - 1]);
  }
  const double* z0 = X.get()[0];
  const double SumEK = 2.0 * sumek + (z0[0] * z0[0] + z0[1] * z0[1]) / n2;
  fftw_destroy_plan(plan);
  double mean = 0, D2 = 0, EVAL = 0;
  // Plain averages over the n transformed samples, so they can differ from lsSignalMeanDisp, which
  // weights by spacing and takes the whole signal.
  for (std::size_t i = 0; i < nn; ++i) mean += sarr.get()[i];
  mean /= static_cast<double>(n);
  for (std::size_t i = 0; i < nn; ++i) {
    const double v = sarr.get()[i];
    D2 += (v - mean) * (v - mean);
    EVAL += v * v;
  }
  D2 /= static_cast<double>(n);
  EVAL /= static_cast<double>(n);
  item(c, " 9. Mean(Signal)...................= ", mean);
  item(c, "10. Dispersion(Signal)^2...........= ", D2);
  item(c, "10. Dispersion(Signal).............= ", std::sqrt(D2));
  item(c, "11. Sum(EVAL)......................= ", EVAL);
  item(c, "12. Sum(EK)........................= ", SumEK);
  pointreport(c, 13);
  if (D2 == 0) {  // nothing to normalise by
    notice(c, kMsgConstant, true);
    return;
  }
  // Dividing by the variance makes EF independent of the signal's amplitude. It has to follow the
  // listing, whose Sum(EK) belongs to the unscaled values.
  for (double& e : EK) e = 2 * e / D2;

  lsBeginPlot(c, kMsgSpectrum, kMsgSpectrum + 1, time ? "iFreq" : "iWave", "EF", true);
  if (c.set.IsPLOT) {
    lsAddLineGraph8(c.graph, c.set.colours, ft::trimr(c.var.name), index, EK);
    if (c.set.F0 > 0 && !EK.empty()) {
      const auto [lo, hi] = std::minmax_element(EK.begin(), EK.end());
      // The extremes are those of the scaled EK. If the smallest is 0, lsReferenceLine returns
      // nothing and the line is left out.
      const LsRefLine ref = lsReferenceLine(c.set.F0, c.set.A, static_cast<float>(*hi),
                                            static_cast<float>(*lo), false);
      if (!ref.k.empty())
        lsAddLineGraph(c.graph, c.set.colours, time ? "Freq^(-5/3)" : "Wave^(-5/3)", ref.k, ref.e);
    }
    lsRunScriptPlot(c.graph, c.main);
  }
  // The flags live in the shared graph state, so they are cleared once the logarithmic plot is
  // done.
  c.graph.IsLogAxisX = c.graph.IsLogAxisY = false;
  // For a time signal the table carries frequencies in multiples of df, while the plot above runs
  // over the harmonic number.
  lsWritePythonPlot(c, tabletitle(c, kMsgSpectrum), "-spectrum-", time ? "Freq" : "iWave", "EF", "",
                    time ? freq : index, EK);
}

// Word first is the length to use, and the next two are F0 and A, taken only when exactly both
// follow. With first = 1, three words set all of them; with two words the second is ignored.
void lsSpectraStatement(LsContext& c, int first) {
  const double end = lsSignalEnd(c.signal);
  const int words = ft::lsWordCount(c.script);
  c.stat.UseTime = end;
  if (words >= first) {
    const double t = ft::lsGetWordReal8(c.script, first);
    // A length that is not above 0 or lies past the end leaves the whole signal in use.
    if (t > 0 && t <= end) c.stat.UseTime = t;
  }
  c.set.F0 = -1.0f;
  if (words == first + 2) {
    c.set.F0 = ft::lsGetWordReal(c.script, first + 1);
    c.set.A = ft::lsGetWordReal(c.script, first + 2);
  }
  lsCheckStepRatio(c.main, c.signal);
  lsSpectra(c);
  // Puts the defaults back so that a reference point or a shortened length does not carry over to
  // a later spectrum.
  c.set.F0 = -1.0f;
  c.stat.UseTime = end;
}

double lsSignalEnd(const LsSignal& sig) {
  // The last abscissa is the largest only if x ascends. An empty signal gives 0, which no positive
  // UseTime can satisfy.
  return sig.N > 0 ? sig.x[static_cast<std::size_t>(sig.N - 1)] : 0.0;
}

// ---- SMOOTH ------------------------------------------------------------------------------

void lsSmooth(LsContext& c) {
  const LsSignal& s = c.signal;
  if (s.N == 0 || !hasstep(c)) return;
  const std::int32_t w = c.stat.iFilterWidth;
  header(c, kMsgSmooth);
  itemsignal(c);
  item(c,
       c.stat.IsTimeBlock ? " 2. NoTimeData.....................= "
                          : " 2. NoXYZData......................= ",
       std::int64_t{s.N});
  item(c, " 3. iFilterWidth...................= ", std::int64_t{w});
  // the plain mean of the samples within h of each, the window cut at the ends; the window's
  // sum carried with its rounding error (Neumaier), so that no error builds up along the signal
  const auto N = static_cast<std::size_t>(s.N);
  // The half width rounds down: a width of 3 gives h = 1, an even 4 gives h = 2 and so five
  // samples. Zero or a negative width gives h = 0, which returns the signal itself.
  const std::size_t h = static_cast<std::size_t>(std::max(w, 0) / 2);
  std::vector<double> fsmooth(N);
  double sum = 0, err = 0;
  const auto add = [&](double v) {
    const double t = sum + v;
    // Recovers the part of the smaller operand lost in t, which is why the larger one comes first.
    // Compiling with relaxed floating-point rules could cancel this term to 0.
    err += std::abs(sum) >= std::abs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  };
  std::size_t lo = 0, hi = std::min(N - 1, h);  // the window of sample 0
  for (std::size_t i = 0; i <= hi; ++i) add(s.f[i]);
  for (std::size_t j = 0; j < N; ++j) {
    // The divisor is the current window size, so the cut windows at the ends are true means.
    fsmooth[j] = (sum + err) / static_cast<double>(hi - lo + 1);
    // Moves the window on to sample j + 1. With N = 5 and h = 1 the windows are 0..1, 0..2, 1..3,
    // 2..4 and 3..4: hi stops at the last sample, and lo stays at 0 until j + 1 exceeds h.
    if (j + 1 + h < N) add(s.f[++hi]);
    if (j + 1 > h) add(-s.f[lo++]);
  }
  lsBeginPlot(c, kMsgSmooth, kMsgSmooth + 1, s.xname, "FSMO");
  if (c.set.IsPLOT) {
    lsAddLineGraph8(c.graph, c.set.colours, "Signal", s.x, s.f);
    lsAddLineGraph8(c.graph, c.set.colours, "Smooth(Signal)", s.x, fsmooth);
    lsRunScriptPlot(c.graph, c.main);
  }
  lsWritePythonPlot(c, tabletitle(c, kMsgSmooth), "-smooth-", s.xname, "F", "Fsmo", s.x, s.f,
                    fsmooth);
}

}  // namespace ls
