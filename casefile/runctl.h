// The run-control files a solver run keeps beside its case, and the stop request: their layouts
// (written by the solver's run control, read by the shell and the monitor), the reader of a
// run's .cinf and .cswp, and the writer of the stop request.
//
// Files, named from the case path without its extension (the case base):
//   <base>.cinf  run information: kCinfTag; the title; mode (1 time-dependent, 0 steady) and
//                MaxSweep (kRunModeFormat); begin and end time, monitor point x, y, z
//                (kRunRangeFormat); the residual-graph label; the monitor-graph label; nRes
//                (kRunIntFormat) and one kRunNameBytes-byte name per line; nBal and its names.
//   <base>.cswp  sweep file: kCswpTag, then per report the number (kRunIntFormat), the time
//                (kRunTimeFormat), the nBal balances, the nRes residuals and the nRes monitor
//                values, each list kRunValuesPerLine values to a line (kRunValuesFormat; no
//                values: one empty line).
//   <base>.cend  end record: kCendTag and the exit code (kRunIntFormat).
//   stop.ccom    stop request in the case's folder: kCcomTag, then the command (StopCommand).
// Readers compare the first kRunTagChars characters of a tag line. Every line ends with LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

inline constexpr std::string_view kCinfTag = "$KCINF$2.01$";
inline constexpr std::string_view kCswpTag = "$KCSWP$2.01$";
inline constexpr std::string_view kCendTag = "$KCEND$2.01$";
inline constexpr std::string_view kCcomTag = "$KCCOM$2.00$";
inline constexpr std::size_t kRunTagChars = 7;

inline constexpr const char* kRunIntFormat = "(i10)";
inline constexpr const char* kRunModeFormat = "(2i10)";
inline constexpr const char* kRunRangeFormat = "(5e13.6)";
inline constexpr const char* kRunTimeFormat = "(e13.6)";
inline constexpr const char* kRunValuesFormat = "(6(1x,e13.6))";
inline constexpr int kRunValuesPerLine = 6;
// Characters of a series name.
inline constexpr std::size_t kRunNameBytes = 16;
// The most series of each kind a run may announce (a payload of 64 KiB of values).
inline constexpr std::int32_t kRunMaxSeries = 16384;

inline constexpr const char* kStopFileName = "stop.ccom";
enum StopCommand : std::int32_t {
  kStopSave = 1,    // stop after saving the results
  kStopNoSave = 2,  // stop at once
};

// A run as the shell and the monitor hold it: its layout, and the history of its reports.
// The name lists and the history rows have one entry more than their counts (the last one is
// not used); every history row and XValues hold PointCount + 1 values, the points in columns
// 1..PointCount, column 0 (0) holding none.
struct RunInfo {
  std::string Title;
  std::int32_t RunMode = 0;   // 0 sweeps (steady), 1 time steps
  std::int32_t Capacity = 0;  // the points the run announced: the x range of a steady run
  float BegTime = 0, EndTime = 0;
  float MonX = 0, MonY = 0, MonZ = 0;  // the monitor point
  std::string ResidualTitle, MonitorTitle;
  std::int32_t VarCount = 0, BalanceCount = 0;
  std::vector<std::string> VarNames, BalanceNames;
  std::vector<std::vector<float>> Residuals, MonitorValues, Balances;
  std::vector<float> XValues;  // the sweep number (mode 0) or the time (mode 1) of each point
  std::int32_t PointCount = 0;
  std::string AxisName;  // "iSweep" (mode 0) or "Time"
};

// The axis name of the run's mode.
std::string runAxisName(std::int32_t mode);
// Sizes the names and the histories to the counts (names empty, no point).
void sizeRunHistories(RunInfo& run);
// Appends a point at x, its values 0 until they are set.
void addRunPoint(RunInfo& run, float x);

// A text of a run file or of a monitor message as the suite keeps it: UTF-8 as it is, anything
// else read as CP1251.
std::string runText(std::string_view raw);

// The lines of a run file, one at a time.
class RunLineSource {
 public:
  virtual ~RunLineSource() = default;
  virtual bool next(std::string& line) = 0;  // false at the end of the file
};
// The words of the next ceil(count / perLine) lines (one line when count is 0: the writer's
// empty line), joined; true when they are exactly count.
bool ReadSweepValues(RunLineSource& src, std::int32_t count, std::vector<std::string>& words,
                     int perLine = kRunValuesPerLine);

// What stopped a read: the file being read and the error's text ("CINF", "CSWP", "CSWP.2",
// "CSWP.3", "CSWP.4", or the text of a failed read or of a number that does not read).
struct RunReadError {
  std::string File;
  std::string Text;
};

// Reads the run information file and the sweep file into run. titleChars > 0 keeps that many
// characters of the title. A time-dependent run's history starts with room for 10000 points
// (Capacity) and takes 10000 more each time it is full. False at the first error, with what was
// read so far left in run.
bool readRunInfo(const std::string& cinf, const std::string& cswp, RunInfo& run,
                 RunReadError& error, std::size_t titleChars = 0);

// Writes the stop request with the command into the folder ("": the current one); the file is
// written whole under another name and then put in place. False with the system's text when it
// could not be written.
bool writeStopCommand(const std::string& folder, std::int32_t command, std::string& error);

}  // namespace cf
