// eddystat's TimeValues block: the statistics of the columns of a time-signal table.
//
// A table is a text file: line 1 the column names (blank-separated, a name in double quotes may
// hold blanks; at most 64), then one row a line of numbers in free format (blanks or commas),
// time first; values beyond the names are ignored. hydrocore's LES time files (.timeles) are
// such tables. Statements:
//   File(<table> [, TimeBeg, TimeEnd])   loads the rows TimeBeg <= t <= TimeEnd (t read in
//                                        single precision) and reports every column's mean and
//                                        dispersion
//   Signal(<v>)  PDF(<v> [, bins])  AUTOCORR(<v> [, MaxTime])  SMOOTH(<v> [, width])
//   SPECTRA(<v> [, UseTime [, F0, A]])
// where <v> is a column name or a product A*B of two.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "casefile/field.h"

namespace ls {

struct LsContext;

inline constexpr int kLsTimeColumns = 64;           // names kept of a table's header
inline constexpr std::size_t kLsTimeNameLen = 32;   // characters of a column name
inline constexpr std::size_t kLsTimeFileLen = 256;  // the File statement's name
inline constexpr float kLsTimeWide = 1.0e20f;       // the window without TimeBeg, TimeEnd

// The table the block loaded last.
struct LsTimeData {
  std::string DataFile;  // word 1 of the last File statement
  float TimeBeg = -kLsTimeWide, TimeEnd = kLsTimeWide;
  std::int32_t NCol = 0;  // columns (names of line 1, at most 64); 0 before the first File
  std::array<std::string, kLsTimeColumns> tnames;       // column 1 is time
  cf::Array<double, 2> tdata;                           // tdata(i, j): row i of column j
  std::array<double, kLsTimeColumns> tmean{}, tdisp{};  // of column j at j - 1; 0 for time
};

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunTimeBlock(LsContext& c);

// Loads the rows of the window of the table into t (names, NCol, tdata); any failure ends the
// run: message 2 (the file cannot be opened or a value cannot be read), 10 (no memory for the
// table), 74 (a row with fewer values than names, and its line number).
void LoadTimeDATA(LsContext& c, const std::string& name, float TimeBeg, float TimeEnd,
                  LsTimeData& t);
// Resolves a variable word against the columns into the current variable: first 0 ends the run
// with message 14 and the word.
void lsParseTimeSignal(LsContext& c, const std::string& word, int& first, int& second);
// The current variable's columns into f and f2: mode 1 (Signal, PDF, SMOOTH, SPECTRA) takes a
// product A*B as its product, mode 2 (AUTOCORR) keeps its factors apart.
void lsSetSignal(LsContext& c, int mode);
// tmean and tdisp of every column of the rows loaded.
void lsTimeColumnStats(LsTimeData& t, std::int32_t N);
// The column statistics and the block report on the listing (a table with rows only).
void lsReportTimeData(LsContext& c);

}  // namespace ls
