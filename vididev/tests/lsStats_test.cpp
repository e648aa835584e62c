// The signal statistics on time signals whose figures are known in closed form: a sine over
// whole periods, whole cycles in a spectrum, a random-phase signal of a -5/3 spectrum, an AR(1)
// process, linear signals; and the guards of the signals on which a figure is not defined.
#include "vididev/lsStats.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using std::numbers::pi;

const std::string kTable = "PrefixOutFiles = run_\nIsOUT = T\nIsPLOT = F\n";

// The statements on the table of the signal (Time, U) as a TimeValues block; "" or the error.
std::string timeblock(lsfield::Context& x, const std::string& table,
                      const std::string& statements) {
  x.here().write("signal.dat", table);
  return x.block("File(signal.dat)\n" + statements, "TimeValues");
}

lsstat::Dat result(lsfield::Context& x, const std::string& kind) {
  return lsstat::readdat(x.out().root() + "run_" + kind + "U.dat");
}

// A * sin(2 pi f0 t) over 64 whole periods of 32 samples: the trapezoid gives its mean 0 and
// dispersion A / sqrt(2) to rounding; the density's bins times their width sum to 1, the
// largest sample in the last bin; with 33 lags over a window of 2016 = 126 half periods the
// autocorrelation is cos(2 pi f0 tau) to rounding, and the micro scale
// (sqrt 2 / w) (x / sin x + 2x / sin 2x) / 2, x = w dt / 2, which tends to sqrt 2 / w.
TEST(LsStats, SineOverWholePeriods) {
  const double A = 2, dt = 0.01;
  for (const int P : {32, 64}) {
    SCOPED_TRACE(P);
    const double w = 2 * pi / (P * dt);
    const int N = 64 * P + 1;
    lsfield::Context x;
    const std::string sine = lsstat::signal(N, dt, [&](double, std::size_t i) {
      return A * std::sin(2 * pi * static_cast<double>(i) / P);
    });
    ASSERT_EQ(timeblock(x, sine, kTable + "PDF(U)\nAUTOCORR(U, " + std::to_string(P * dt) + ")\n"),
              "");
    const Lines l = x.listing();
    EXPECT_LT(std::abs(lsstat::item(l, " 2. Mean...........................= ")), 1e-13);
    EXPECT_NEAR(lsstat::item(l, " 3. Dispersion.....................= "), A / std::sqrt(2.0), 1e-4);
    const lsstat::Dat pdf = result(x, "-pdf-");
    ASSERT_EQ(pdf.rows.size(), 100u);
    const std::vector<double> xp = pdf.column(0), p = pdf.column(1);
    double sum = 0;
    const double width = (xp.back() - xp.front()) / 99;  // h / Fd
    for (double v : p) sum += v * width;
    EXPECT_NEAR(sum, 1.0, 1e-4);
    EXPECT_GT(p.back(), 0.0);  // the 64 peaks
    EXPECT_NEAR(xp.back(), std::sqrt(2.0), 5e-5);

    const lsstat::Dat ac = result(x, "-auto-");
    ASSERT_EQ(ac.rows.size(), static_cast<std::size_t>(P + 1));
    EXPECT_EQ(ac.rows[0][1], 1.0);
    for (const std::vector<double>& r : ac.rows) EXPECT_NEAR(r[1], std::cos(w * r[0]), 2e-5);
    const double h = w * dt / 2;
    const double micro = std::sqrt(2.0) / w * (h / std::sin(h) + 2 * h / std::sin(2 * h)) / 2;
    const double got = lsstat::item(l, " 4. Time(Taylor Micro).............= ");
    EXPECT_NEAR(got, micro, 1e-4 * micro);
    EXPECT_NEAR(got, std::sqrt(2.0) / w, (P == 32 ? 5e-3 : 1.5e-3) * micro);
    EXPECT_NEAR(lsstat::item(l, " 3. MaxTime(AutoCorr)..............= "), P * dt, 1e-6);
  }
}

// k0 whole cycles in n samples: the normalised spectrum is 1 at k0 and nothing elsewhere;
// NoFreqData n/2 + 1; a Nyquist part makes Sum(EK) exceed Sum(EVAL) by |X(n/2)|^2 / n^2 of the
// transform; 1024 samples reach 512 / (1023 dt).
TEST(LsStats, SpectraOfWholeCycles) {
  const double dt = 0.5;
  {
    lsfield::Context x;
    const int n = 256, k0 = 5;
    ASSERT_EQ(timeblock(x,
                        lsstat::signal(n, dt,
                                       [&](double, std::size_t i) {
                                         return 3 *
                                                std::sin(2 * pi * k0 * static_cast<double>(i) / n);
                                       }),
                        kTable + "SPECTRA(U)\n"),
              "");
    EXPECT_EQ(lsstat::item(x.listing(), " 6. NoFreqData.....................= "), n / 2 + 1);
    const lsstat::Dat s = result(x, "-spectrum-");
    ASSERT_EQ(s.rows.size(), static_cast<std::size_t>(n / 2));
    for (int k = 1; k <= n / 2; ++k) {
      const std::vector<double>& r = s.rows[static_cast<std::size_t>(k - 1)];
      EXPECT_NEAR(r[0], k / ((n - 1) * dt), 5e-5 * r[0]);  // 5 digits
      if (k == k0)
        EXPECT_NEAR(r[1], 1.0, 1e-5);
      else
        EXPECT_LT(r[1], 1e-6) << k;
    }
  }
  {
    lsfield::Context x;
    const int n = 1024;
    std::vector<double> u(n);
    for (int i = 0; i < n; ++i)
      u[i] = std::sin(2 * pi * 7 * i / n) + 0.5 * std::cos(0.3 * i) + 2 * (i % 2 ? -1 : 1);
    ASSERT_EQ(timeblock(x, lsstat::signal(n, dt, [&](double, std::size_t i) { return u[i]; }),
                        kTable + "SPECTRA(U)\n"),
              "");
    const Lines l = x.listing();
    EXPECT_EQ(lsstat::item(l, " 6. NoFreqData.....................= "), 513);
    EXPECT_NEAR(result(x, "-spectrum-").rows.back()[0], 512 / (1023 * dt), 5e-5);
    std::vector<std::complex<double>> X(n / 2 + 1);
    fftw_plan plan =
        fftw_plan_dft_r2c_1d(n, u.data(), reinterpret_cast<fftw_complex*>(X.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    const double nyquist = std::norm(X[n / 2]) / n / n;
    EXPECT_NEAR(nyquist, 4.0, 0.01);  // 2 (-1)^i
    const double ek = lsstat::item(l, "12. Sum(EK)........................= ");
    const double eval = lsstat::item(l, "11. Sum(EVAL)......................= ");
    EXPECT_NEAR(ek - eval, nyquist, 2e-4);
  }
}

// A random-phase signal whose energy falls as k^(-5/3): the spectrum's log-log slope, and the
// reference line through (F0, A) between the largest and the smallest value of the spectrum.
TEST(LsStats, RandomPhaseSpectrumAndItsReferenceLine) {
  const int n = 2048;
  ft::RandomState st;
  std::vector<double> phase(n / 2 + 1);
  for (double& p : phase) p = 2 * pi * ft::randomuniform(st);
  std::vector<double> u(n, 0.0);
  for (int k = 1; k <= n / 2; ++k)
    for (int i = 0; i < n; ++i)
      u[i] += std::pow(k, -5.0 / 6) * std::cos(2 * pi * k * i / n + phase[k]);
  lsfield::Context x;
  ASSERT_EQ(timeblock(x, lsstat::signal(n, 1.0, [&](double, std::size_t i) { return u[i]; }),
                      "PrefixOutFiles = run_\nIsOUT = T\nSPECTRA(U, 0, 30, 0.002)\n"),
            "");
  const lsstat::Dat s = result(x, "-spectrum-");
  double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
  for (std::size_t k = 0; k + 1 < s.rows.size(); ++k) {  // the Nyquist term holds nothing
    const double lx = std::log(s.rows[k][0]), ly = std::log(s.rows[k][1]);
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
    m += 1;
  }
  EXPECT_NEAR((m * sxy - sx * sy) / (m * sxx - sx * sx), -5.0 / 3, 0.05);

  const std::vector<kvtest::KvRecord> plots = x.plots();
  ASSERT_EQ(plots.size(), 1u);
  const std::string& script = plots[0].files.at(0).second;
  EXPECT_NE(script.find("IsLogAxisX = T\nIsLogAxisY = T\n"), std::string::npos);
  const std::vector<lsstat::Graph> g = lsstat::graphs(script);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].header, "AddGraph(\"U\",\"Black\",.TRUE.)");
  EXPECT_EQ(g[1].header, "AddGraph(\"Freq^(-5/3)\",\"Blue\",.TRUE.)");
  double emax = 0, emin = 1e30;
  for (const auto& p : g[0].points) {
    emax = std::max(emax, p[1]);
    emin = std::min(emin, p[1]);
  }
  ASSERT_EQ(g[1].points.size(), 100u);
  EXPECT_NEAR(g[1].points.front()[1], emax, 1e-4 * emax);
  EXPECT_NEAR(g[1].points.back()[1], emin, 1e-4 * emin);
  const double C = 0.002 * std::pow(30.0, 5.0 / 3);  // through (F0, A)
  for (const auto& p : g[1].points) EXPECT_NEAR(p[1] * std::pow(p[0], 5.0 / 3), C, 1e-4 * C);
  // the next plot has linear axes again, and a SPECTRA without F0 and A draws no line
  ASSERT_EQ(x.block("File(signal.dat)\nSPECTRA(U, 0)\nSignal(U)\n", "TimeValues"), "");
  const std::vector<kvtest::KvRecord> more = x.plots();
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(lsstat::graphs(more[1].files.at(0).second).size(), 1u);
  EXPECT_NE(more[2].files.at(0).second.find("IsLogAxisX = F\nIsLogAxisY = F\n"), std::string::npos);
}

// An AR(1) process of correlation time T (R(k) = phi^k, T = dt / (1 - phi)) over 10^5 samples,
// correlated up to 10 T: the Taylor macro scale within 5 % of T.
TEST(LsStats, TaylorMacroScaleOfAnAR1Process) {
  const int N = 100000;
  const double T = 4, phi = 1 - 1 / T;
  ft::RandomState st;
  std::vector<double> u(N);
  u[0] = ft::randomgauss(st);
  for (int i = 1; i < N; ++i)
    u[i] = phi * u[i - 1] + std::sqrt(1 - phi * phi) * ft::randomgauss(st);
  lsfield::Context x;
  ASSERT_EQ(timeblock(x, lsstat::signal(N, 1.0, [&](double, std::size_t i) { return u[i]; }),
                      "IsPLOT = F\nAUTOCORR(U, 40)\n"),
            "");
  EXPECT_NEAR(lsstat::item(x.listing(), " 5. Time(Taylor Macro).............= "), T, 0.05 * T);
}

// SMOOTH's widths, and a linear signal: unchanged where the window is whole, the mean of the
// first h + 1 samples at the start.
TEST(LsStats, SmoothWidthsAndALinearSignal) {
  struct Case {
    int rows;
    std::string words;
    int width;
  };
  const Case cases[] = {
      {1000, "", 99}, {25, "", 3}, {30, ", 4", 3}, {30, ", 7", 7}, {30, ", 1", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + c.words);
    lsfield::Context x;
    const double dt = 0.1;
    ASSERT_EQ(
        timeblock(x, lsstat::signal(c.rows, dt, [](double t, std::size_t) { return 2 + 3 * t; }),
                  kTable + "SMOOTH(U" + c.words + ")\n"),
        "");
    const Lines l = x.listing();
    EXPECT_EQ(lsstat::item(l, " 3. iFilterWidth...................= "), c.width);
    EXPECT_EQ(lsstat::item(l, " 2. NoTimeData.....................= "), c.rows);
    const lsstat::Dat d = result(x, "-smooth-");
    EXPECT_EQ(d.titles, (Lines{"\"Time\"", "\"F\"", "\"Fsmo\""}));
    ASSERT_EQ(d.rows.size(), static_cast<std::size_t>(c.rows));
    const std::size_t h = static_cast<std::size_t>(c.width / 2);
    for (std::size_t j = h; j + h < d.rows.size(); ++j)
      EXPECT_NEAR(d.rows[j][2], d.rows[j][1], 1e-5 * d.rows[j][1]);
    EXPECT_NEAR(d.rows[0][2], 2 + 3 * (h * dt / 2), 1e-5);
  }
}

// The signals on which a figure is not defined: notices instead, nothing further written.
TEST(LsStats, GuardsOfUndefinedFigures) {
  const std::string constant = "Time U\n0 5\n1 5\n2 5\n3 5\n";
  const std::string equal = "Time U\n0 1\n1 2\n1 3\n2 4\n";
  struct Case {
    std::string table, statement;
    Lines tail;        // the listing's last lines
    Lines console;     // the notices on the console
    std::string kind;  // the result's table, when one is written
  };
  const Case cases[] = {
      {constant,
       "PDF(U)",
       {" 2. Mean...........................=    5.0000    ",
        " 3. Dispersion.....................=    0.0000    ",
        " 4. Min. Value.....................=    5.0000    ",
        " 5. Max. Value.....................=    5.0000    ", "C71"},
       {"C71"},
       ""},
      {constant,
       "SPECTRA(U)",
       {"11. Sum(EVAL)......................=    25.000    ",
        "12. Sum(EK)........................=    25.000    ", "C71"},
       {"C71"},
       ""},
      {"Time U\n0 1\n1 3\n2 2\n3 5\n",
       "AUTOCORR(U, 1)",
       {" 4. Time(Taylor Micro).............=    0.0000    ",
        " 5. Time(Taylor Macro).............=    0.0000    ", "C72"},
       {"C72"},
       "-auto-"},
      {equal,
       "AUTOCORR(U)",
       {},
       {"C26", "   dTime(Max/Min)= 1.0000000 , 0.0000000",
        "   dTime(Max/Min)= 1.0000000 , 0.0000000", "C73"},
       ""},
      {equal,
       "SPECTRA(U)",
       {},
       {"C26", "   dTime(Max/Min)= 1.0000000 , 0.0000000",
        "   dTime(Max/Min)= 1.0000000 , 0.0000000", "C73"},
       ""},
      {equal,
       "SMOOTH(U)",
       {},
       {"C26", "   dTime(Max/Min)= 1.0000000 , 0.0000000",
        "   dTime(Max/Min)= 1.0000000 , 0.0000000", "C73"},
       ""},
      {"Time U\n5 7\n", "AUTOCORR(U)", {}, {"C73"}, ""},
      {"Time U\n5 7\n", "SMOOTH(U)", {}, {"C73"}, ""},
      {"Time U\n5 7\n", "Signal(U)", {}, {}, "-signal-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement + " on " + c.table);
    lsfield::Context x;
    ASSERT_EQ(timeblock(x, c.table, "PrefixOutFiles = run_\nIsOUT = T\n" + c.statement + "\n"), "");
    const Lines l = x.listing();
    const std::size_t report = 10 + 1;  // the block's report of U
    if (c.tail.empty()) {
      EXPECT_EQ(l.size(), report);
    } else {
      ASSERT_GE(l.size(), c.tail.size());
      EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(c.tail.size()), l.end()), c.tail);
    }
    EXPECT_EQ(x.console(), c.console);
    const Lines files = lsstat::entries(x.out().path());
    if (c.kind.empty()) {
      EXPECT_TRUE(files.empty());
    } else {
      EXPECT_EQ(files, Lines{"run_" + c.kind + "U.dat"});
    }
    EXPECT_EQ(x.plots().size(), c.kind.empty() ? 0u : 1u);  // a plot with each table
  }
  // a table of one row: its values as means, dispersions and step 0
  lsfield::Context x;
  ASSERT_EQ(timeblock(x, "Time U V\n5 7 -1\n", ""), "");
  const Lines l = x.listing();
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[6], " 3. TimeBeg / TimeEnd.................=    5.0000       5.0000    ");
  EXPECT_EQ(l[7], " 4. dTimeStep.........................=   0.0000    ");
  EXPECT_EQ(l[10], "U                                   7.000        0.000    ");
  EXPECT_EQ(l[11], "V                                  -1.000        0.000    ");
}

// The spacing check (of AUTOCORR, SPECTRA and SMOOTH): 1 and 1.2 warn, larger first, twice;
// 1, 1, 1.05 do not.
TEST(LsStats, SpacingCheck) {
  struct Case {
    std::string table;
    Lines console;
  };
  const Case cases[] = {
      {"Time U\n0 1\n1 2\n2.2 3\n3.2 4\n",
       {"C26", "   dTime(Max/Min)= 1.2000000 , 1.0000000",
        "   dTime(Max/Min)= 1.2000000 , 1.0000000"}},
      {"Time U\n0 1\n1 2\n2 3\n3.05 4\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    lsfield::Context x;
    ASSERT_EQ(timeblock(x, c.table, "IsPLOT = F\nSMOOTH(U)\n"), "");
    EXPECT_EQ(x.console(), c.console);
  }
}

}  // namespace
