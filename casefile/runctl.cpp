/*
 * Loads a solver run's information and sweep files into a RunInfo, and puts a stop request into a
 * folder. readRunInfo opens each file with openInput and wraps the unit in UnitLines; readInfo
 * then takes the first file, readSweeps the second. That order is fixed, because the counts from
 * the first file size the histories that the second one fills. The parsing helpers throw
 * ReadFailure, which readRunInfo catches and turns into its error text and a false result.
 */
#include "casefile/runctl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace cf {

namespace {

// The longest line a reader keeps; the rest of a longer one is dropped.
constexpr std::size_t kRunLineBytes = 65536;
// The room of a time-dependent run's history read from its files, and its growth.
constexpr std::int32_t kTimeCapacity = 10000;

// A failed read, with the error's text; readRunInfo turns it into its result.
struct ReadFailure {
  std::string text;
};

// Borrows the unit, which must outlive it and be open before next is called.
class UnitLines : public RunLineSource {
 public:
  explicit UnitLines(os::Unit& u) : u_(u) {}
  bool next(std::string& line) override { return u_.read_line(line, kRunLineBytes); }

 private:
  os::Unit& u_;
};

bool isBlank(char c) {
  // The cast matters where char is signed: without it the bytes of Cyrillic letters would be
  // negative and count as blank.
  return static_cast<unsigned char>(c) < 33;
}

// The text without the characters below code 33 at both ends.
std::string trimControl(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Adds to words without clearing it, so that a list spread over several lines can be gathered by
// repeated calls.
void appendWords(std::string_view line, std::vector<std::string>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t from = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > from) words.emplace_back(line.substr(from, i - from));
  }
}

std::string nextLine(RunLineSource& src) {
  std::string line;
  if (!src.next(line)) throw ReadFailure{"Неожиданный конец файла"};
  return line;
}

std::string badNumber(const std::string& word) {
  return "Неверное число: \"" + word + "\"";
}

std::int32_t toInt(const std::string& word) {
  std::int32_t v = 0;
  if (!ft::strtoint(word, v)) throw ReadFailure{badNumber(word)};
  return v;
}

float toReal(const std::string& word) {
  float v = 0;
  if (!ft::strtoreal(word, v)) throw ReadFailure{badNumber(word)};
  return v;
}

// At least n words from the next lines; the rest of the last line is skipped.
std::vector<std::string> nextWords(RunLineSource& src, std::size_t n) {
  // Blank lines add nothing and are passed over. For n = 5, lines of 3 and 4 words give 7 words,
  // and the callers use the first 5.
  std::vector<std::string> words;
  while (words.size() < n) appendWords(nextLine(src), words);
  return words;
}

std::int32_t seriesCount(RunLineSource& src) {
  const std::int32_t n = toInt(nextWords(src, 1)[0]);
  // The range is checked before the count is used to size any vector.
  if (n < 0 || n > kRunMaxSeries) throw ReadFailure{"Неверное число серий: " + std::to_string(n)};
  return n;
}

// The names of a count: the first kRunNameBytes characters of each line, trimmed.
void readNames(RunLineSource& src, std::int32_t count, std::vector<std::string>& names) {
  names.assign(static_cast<std::size_t>(count) + 1, std::string());
  // runText comes before the cut, so the limit counts characters of UTF-8 text and not raw CP1251
  // bytes.
  for (std::int32_t i = 0; i < count; ++i)
    names[static_cast<std::size_t>(i)] =
        trimControl(os::utf8_firstchars(runText(nextLine(src)), kRunNameBytes));
}

void openInput(os::Unit& u, const std::string& name) {
  if (!ft::isfileexists(name)) throw ReadFailure{"Файл не найден"};
  if (ft::checkinputfile(name) != ft::InputFileKind::Regular)
    throw ReadFailure{"Это не обычный файл"};
  // Cleared so that a code left by an earlier call is not reported as the reason for this failure.
  errno = 0;
  if (!u.open_text(name, os::OpenStatus::Old))
    throw ReadFailure{errno != 0 ? std::strerror(errno) : "Ошибка открытия файла"};
}

void checkTag(RunLineSource& src, std::string_view tag, const char* text) {
  // Only the first 7 characters count, "$KCINF$" for instance, so the version digits after them
  // are not compared.
  if (!nextLine(src).starts_with(tag.substr(0, kRunTagChars))) throw ReadFailure{text};
}

void readInfo(RunLineSource& src, RunInfo& run, std::size_t titleChars) {
  checkTag(src, kCinfTag, "CINF");
  run.Title = runText(nextLine(src));
  if (titleChars > 0) run.Title = std::string(os::utf8_firstchars(run.Title, titleChars));
  const std::vector<std::string> mode = nextWords(src, 2);
  run.RunMode = toInt(mode[0]);
  run.Capacity = toInt(mode[1]);
  const std::vector<std::string> range = nextWords(src, 5);
  // The targets stand in the order of the file's five numbers.
  float* const to[] = {&run.BegTime, &run.EndTime, &run.MonX, &run.MonY, &run.MonZ};
  for (std::size_t i = 0; i < 5; ++i) *to[i] = toReal(range[i]);
  run.ResidualTitle = trimControl(runText(nextLine(src)));
  run.MonitorTitle = trimControl(runText(nextLine(src)));
  run.VarCount = seriesCount(src);
  readNames(src, run.VarCount, run.VarNames);
  run.BalanceCount = seriesCount(src);
  readNames(src, run.BalanceCount, run.BalanceNames);
}

// One group of a record into column PointCount of the rows.
void readGroup(RunLineSource& src, std::int32_t count, std::vector<std::vector<float>>& rows,
               std::vector<std::string>& words, const char* text, std::int32_t point) {
  if (!ReadSweepValues(src, count, words)) throw ReadFailure{text};
  // ReadSweepValues has returned true, so there are exactly count words, and the rows, count + 1
  // of them, cover every index.
  for (std::size_t i = 0; i < words.size(); ++i)
    rows[i][static_cast<std::size_t>(point)] = toReal(words[i]);
}

void readSweeps(RunLineSource& src, RunInfo& run) {
  checkTag(src, kCswpTag, "CSWP");
  std::vector<std::string> words;
  // The file may end only here, between records; an end inside a record is an error.
  for (std::string line; src.next(line);) {
    std::vector<std::string> number;
    appendWords(line, number);
    // A blank line has no first word, so the line itself goes to toInt.
    const std::int32_t sweep = toInt(number.empty() ? line : number[0]);
    const float time = toReal(nextWords(src, 1)[0]);
    // Capacity is raised one point early: with 9999 points held and a capacity of 10000, it
    // becomes 20000 before the next point is added.
    if (run.RunMode == 1 && run.PointCount + 1 >= run.Capacity) run.Capacity += kTimeCapacity;
    // The point is added before its values are read, because readGroup writes into the new last
    // column, whose index is then PointCount. If a group fails, the point stays, with zeros where
    // nothing was stored.
    addRunPoint(run, run.RunMode == 1 ? time : static_cast<float>(sweep));
    readGroup(src, run.BalanceCount, run.Balances, words, "CSWP.2", run.PointCount);
    readGroup(src, run.VarCount, run.Residuals, words, "CSWP.3", run.PointCount);
    readGroup(src, run.VarCount, run.MonitorValues, words, "CSWP.4", run.PointCount);
  }
}

}  // namespace

std::string runAxisName(std::int32_t mode) {
  return mode != 0 ? "Time" : "iSweep";
}

// Also drops names and points already held. With VarCount 3 it leaves four residual rows, each
// holding the single 0 of column 0.
void sizeRunHistories(RunInfo& run) {
  const auto vars = static_cast<std::size_t>(run.VarCount) + 1;
  const auto bals = static_cast<std::size_t>(run.BalanceCount) + 1;
  run.VarNames.assign(vars, std::string());
  run.BalanceNames.assign(bals, std::string());
  run.Residuals.assign(vars, std::vector<float>(1, 0.0f));
  run.MonitorValues.assign(vars, std::vector<float>(1, 0.0f));
  run.Balances.assign(bals, std::vector<float>(1, 0.0f));
  run.XValues.assign(1, 0.0f);
  run.PointCount = 0;
}

void addRunPoint(RunInfo& run, float x) {
  // Every row grows, the unused last one included, so all keep PointCount + 1 columns like
  // XValues.
  for (auto* rows : {&run.Residuals, &run.MonitorValues, &run.Balances})
    for (std::vector<float>& row : *rows) row.push_back(0.0f);
  run.XValues.push_back(x);
  ++run.PointCount;
}

std::string runText(std::string_view raw) {
  return os::is_valid_utf8(raw) ? std::string(raw) : os::cp1251_to_utf8(raw);
}

bool ReadSweepValues(RunLineSource& src, std::int32_t count, std::vector<std::string>& words,
                     int perLine) {
  words.clear();
  // Rounds up: 13 values at 6 to a line take (13 + 5) / 6 = 3 lines. perLine must be above 0.
  const std::int32_t lines = count > 0 ? (count + perLine - 1) / perLine : 1;
  std::string line;
  for (std::int32_t k = 0; k < lines; ++k) {
    if (!src.next(line)) return false;
    appendWords(line, words);
  }
  return words.size() == static_cast<std::size_t>(count);
}

bool readRunInfo(const std::string& cinf, const std::string& cswp, RunInfo& run,
                 RunReadError& error, std::size_t titleChars) {
  os::Unit u;
  error.File = cinf;
  try {
    openInput(u, cinf);
    UnitLines info(u);
    readInfo(info, run, titleChars);
    u.close();
    // For a time-dependent run the capacity read from the file is replaced by the starting room.
    if (run.RunMode == 1) run.Capacity = kTimeCapacity;
    if (run.Capacity < 0) run.Capacity = 0;
    run.AxisName = runAxisName(run.RunMode);
    // sizeRunHistories empties the name lists, so the names just read are set aside and put back
    // after it.
    std::vector<std::string> vars = std::move(run.VarNames), bals = std::move(run.BalanceNames);
    sizeRunHistories(run);
    run.VarNames = std::move(vars);
    run.BalanceNames = std::move(bals);
    // Switched before the open, so that a missing sweep file is reported under its own name.
    error.File = cswp;
    openInput(u, cswp);
    UnitLines sweeps(u);
    readSweeps(sweeps, run);
  } catch (const ReadFailure& f) {
    u.close();
    error.Text = f.text;
    return false;
  }
  u.close();
  error = RunReadError{};
  return true;
}

bool writeStopCommand(const std::string& folder, std::int32_t command, std::string& error) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += kStopFileName;
  // The temporary file lies in the target folder, so the rename stays within one file system and a
  // reader sees no half-written request. mkstemp overwrites the X's in place, which is why temp
  // must be a modifiable string.
  std::string temp = path + ".XXXXXX";
  const std::string text = std::string(kCcomTag) + "\n" + std::to_string(command) + "\n";
  const int fd = ::mkstemp(temp.data());
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first in the expression so that the descriptor is released even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    // mkstemp creates the file for its owner alone; this lets other accounts read it.
    ok = ok && ::fchmodat(AT_FDCWD, temp.c_str(), 0644, 0) == 0;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  }
  if (ok) return true;
  // The text is taken before unlink, which could change errno.
  error = std::strerror(errno);
  if (fd >= 0) ::unlink(temp.c_str());
  return false;
}

}  // namespace cf
