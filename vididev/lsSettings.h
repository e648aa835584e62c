// eddystat's settings statements, the current signal and the current variable that the
// statistics, plot and output routines share.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atString.h"
#include "ftools/lsScript.h"

namespace ls {

struct GraphScript;

inline constexpr int kLsColours = 8;              // graphs of a kind in one plot
inline constexpr std::size_t kLsColourLen = 6;    // characters kept of a colour name
inline constexpr std::size_t kLsPrefixLen = 128;  // PrefixOutFiles
inline constexpr std::size_t kLsVarNameLen = 64;  // display name and file-name form
inline constexpr std::size_t kLsVarPartLen = 32;  // a factor of a product A*B

// Colours of the graphs of a plot by their number in it (entry 0 for graph 1): line graphs,
// and marker graphs and bars. Entries 1 and 2 of the line colours and entry 1 of the marker
// colours are the settings PlotLineColor, PlotLineColor2 and PlotMarkerColor.
struct LsColours {
  std::array<std::string, kLsColours> line{"Black",  "Blue", "Red",    "Green",
                                           "Maroon", "Gray", "Yellow", "Aqua"};
  std::array<std::string, kLsColours> marker{"Red",  "Green", "Blue",  "Black",
                                             "Blue", "Blue",  "Black", "Lime"};
};

// The settings of a block. The ones reset by lsResetSettings start afresh in every block; the
// colours (and the plot's font sizes and line width, which live in GraphScript) hold for the run.
struct LsSettings {
  std::string PrefixOutFiles = "?";  // first part of every output file name; "?" not set
  bool IsFluct = false;              // statistics of the fluctuations
  bool IsOUT = false;                // a DAT table of each result
  bool IsPLOT = true;                // each result shown with scriptplot
  bool IsPYTHON = false;             // a python plot script of each result
  float FracPoints = 0.02f;
  float TolCompare = 0.001f;
  float F0 = -1.0f;  // the spectrum statements' reference point: frequency (-1 not given)
  float A = 0.0f;    // and value
  LsColours colours;
};

// The current signal: the series the statistics statements work on.
struct LsSignal {
  int N = 0;
  std::vector<double> x;   // abscissa: time, or distance along a line
  std::vector<double> f;   // values of the (first) variable
  std::vector<double> f2;  // values of the second variable, or a copy of f
  std::string xname;       // title of the abscissa
  double dxmin = 0.0;      // smallest and largest spacing of x
  double dxmax = 0.0;
};

// The parameters of the signal statistics that the blocks set before they call them.
struct LsStatParams {
  bool IsTimeBlock = false;       // true while a TimeValues block runs, false in the KRS block
  std::int32_t NoBins = 32;       // PDF bins
  double MaxTime = 0;             // largest autocorrelation lag
  double UseTime = 0;             // length of signal a spectrum uses
  std::int32_t iFilterWidth = 3;  // SMOOTH's window, odd and at least 3
};

// The current variable.
struct LsVariable {
  int iPHI = 0;       // first variable number of the loaded results, 0 when none
  int iPHI2 = 0;      // second variable number, 0 when none
  std::string name;   // display name: the text as written (A or A*B); "?" after a failed product
  std::string fname;  // file-name form: the text with its "*" as "x"
};

// Applies the current statement when it is a setting; false (nothing changed) when it is not.
// A word that does not convert throws the reader's error; an integer outside its range is
// dropped and the old value stays.
bool lsReadSettings(const ft::LsScript& s, LsSettings& set, GraphScript& g);
// The settings of a new block: IsFluct, PrefixOutFiles, IsOUT, IsPYTHON, IsPLOT, the spectrum
// parameters, FracPoints and TolCompare.
void lsResetSettings(LsSettings& set);
// Called by a block runner when its statements end.
void lsEndSettings(LsSettings& set);

// The runner of a block whose own statements are not built: settings are obeyed, every other
// statement is skipped, up to the block's end.
void lsRunSettingsOnly(ft::LsScript& s, LsSettings& set, GraphScript& g);

// The number (from 1) of the loaded variable whose name is the text (trimmed, letter case
// ignored); 0 when none is.
int lsFindVariable(std::span<const std::string> names, std::string_view text, ft::OsRule os);
// Resolves a variable text, a name or a product A*B (split at the first "*"), against the
// loaded variables: n1 and n2 are the numbers of the factors (0 when not found or not given;
// both 0 for a product with a factor missing). Sets the display name and the file-name form.
void lsParseVarPair(std::span<const std::string> names, std::string_view text, LsVariable& var,
                    int& n1, int& n2, ft::OsRule os);

// The largest power of two not above n; 1 for n of 1 or less.
int lsPow2Floor(int n);

// The current signal released, then N points of x, f and f2 (zeros).
void lsAllocSignal(LsSignal& sig, int n);
void lsFreeSignal(LsSignal& sig);

}  // namespace ls
