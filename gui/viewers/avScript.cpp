/*
 * Turns a command file into frames for a window to show. LoadScript reads the lines, puts included
 * files in place of their include lines and rewinds; RunFrame then starts at NextLine, looks for a
 * cadr statement and runs what follows up to the next one. The results stay in the members: Graphs
 * or Rows for the content, Kind and ErrorText for the outcome. A comparison frame needs its
 * addvalue rows before compfile, which only fills rows that exist. Fonts, colours and line width
 * carry over between frames until a rewind.
 */
#include "gui/viewers/avScript.h"

#include <QString>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "casefile/aDatTable.h"
#include "ftools/atTOOLS.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvTextLines.h"

namespace crosscheck {

namespace {

constexpr std::size_t kMaxLine = 255;

// The name as the file's reader finds it (as given, lower-cased, case-blind); empty when
// there is no such file.
std::string Existing(const std::string& name) {
  const std::string found = ft::findinputfile(name, ft::OsRule::Linux);
  std::error_code ec;
  return !found.empty() && std::filesystem::is_regular_file(found, ec) ? found : std::string();
}

}  // namespace

TAScript::TAScript() {
  ResetSettings();
  // Holds until the first Rewind, where ResetSettings brings the size to 10.
  TextFont.size = 12;
}

void TAScript::ResetSettings() {
  SetFontParams(GraphFont, "Lucida Console", 12, 0);
  SetFontParams(TextFont, "Lucida Console", 10, 0);
  ColorBack = viewers::kInfoBk;
  ColorAxis = 0;
  LineWidth = 2;
  Graphs.clear();
  if (TextFontChanged) TextFontChanged();
}

bool TAScript::LoadScript(const std::string& fileName, const std::string& baseDir) {
  BaseDir = baseDir;
  FileName = fileName;
  if (!LoadLines(fileName) || Lines.empty()) {
    Lines.clear();
    Rewind();
    return false;
  }
  ExpandIncludes();
  Rewind();
  return true;
}

void TAScript::Rewind() {
  NextLine = 0;
  Kind = TFrameKind::None;
  ResetSettings();
}

void TAScript::StartGraphFrame() {
  Graphs.clear();
}

void TAScript::StartCompFrame() {
  Rows.clear();
  if (RowsChanged) RowsChanged();
}

void TAScript::RunFrame() {
  Kind = TFrameKind::None;
  ErrorText.clear();
  // Statements ahead of a cadr are skipped without an error. Running out of lines here leaves Kind
  // at None and ErrorText empty, which tells the caller that the file has ended.
  while (true) {
    if (!ReadStatement()) return;
    if (Name != "cadr") continue;
    const std::string kind = NArgs > 0 ? Args[0] : std::string();
    if (kind == "graph") {
      Kind = TFrameKind::Graph;
    } else if (kind == "comp") {
      Kind = TFrameKind::Comp;
    } else {
      ErrorText = "Неверная структура оператора !";
      return;
    }
    break;
  }
  Title.clear();
  if (Kind == TFrameKind::Graph)
    StartGraphFrame();
  else
    StartCompFrame();
  while (ReadStatement()) {
    if (Name == "cadr") {
      --NextLine;  // the next frame starts at its own cadr
      return;
    }
    // A failure ends the frame but keeps Kind and what was built so far; the next call skips the
    // rest while it looks for cadr.
    if (!RunStatement()) return;
  }
}

bool TAScript::RunStatement() {
  if (bool ok = false; RunShared(ok)) return ok;
  if (Name == "addvalue") return AddValue();
  if (Name == "compfile") {
    bool relative = false;
    if (!LogicalArg(1, relative)) return false;
    return LoadCompFile((relative ? BaseDir : std::string()) + (NArgs > 0 ? Args[0] : ""));
  }
  return UnknownStatement();
}

bool TAScript::AddValue() {
  TCompRow row;
  row.caption = NArgs > 0 ? Args[0] : "";
  row.reference = NArgs > 1 ? Args[1] : "";
  row.comment = NArgs > 2 ? Args[2] : "";
  Rows.push_back(row);
  const bool ok = RealArg(1, Rows.back().ref);  // the row stays when it fails
  if (RowsChanged) RowsChanged();
  return ok;
}

bool TAScript::LoadCompFile(const std::string& fileName) {
  std::vector<std::string> lines;
  const std::string found = ft::findinputfile(fileName, ft::OsRule::Linux);
  if (!casefile::ReadTextLines(found, lines)) {
    ErrorText = "Отсутствует файл \"" + fileName + "\"";
    return false;
  }
  QStringList words;
  bool ok = true;
  for (const std::string& line : lines) {
    if (gui::SplitString(QString::fromStdString(line), words, 1, "=") != 2) {
      ErrorText = "Недопустимая структура файла ";
      ok = false;
      break;
    }
    const QString name = words[0].trimmed();
    const std::string written = words[1].trimmed().toStdString();
    float v = 0;
    // A value that is no number is an error of the file, not the silent end of the frame.
    if (!RealText(written, v)) {
      ErrorText = "Неверное действительное значение !";
      ok = false;
      break;
    }
    // The first row with this caption takes the value, so a second row of the same caption keeps
    // its "?". A name without a row is ignored, and a name repeated in the file overwrites the
    // earlier value.
    for (TCompRow& r : Rows)
      if (QString::fromStdString(r.caption).compare(name, Qt::CaseInsensitive) == 0) {
        r.computed = written;
        r.value = v;
        break;
      }
  }
  if (RowsChanged) RowsChanged();
  return ok;
}

void TAScript::ExpandIncludes() {
  std::vector<std::string> out;
  std::vector<std::string> parts;
  for (const std::string& line : Lines) {
    const std::size_t p = viewers::LowerAscii(line).find("include(");
    if (p == std::string::npos) {
      out.push_back(line);
      continue;
    }
    std::string rest = line.substr(p + 8, kMaxLine);
    if (!rest.empty()) rest.pop_back();  // the closing bracket
    const int k = casefile::SplitFields(rest, parts, casefile::kIncludeSplit);
    // The vector serves every include in turn; cut to this one's count, a placeholder beyond it
    // becomes empty. One part must remain for the name below.
    parts.resize(static_cast<std::size_t>(std::max(k, 1)));
    const std::string name = gui::TrimBlanks(parts[0]);
    std::string file = Existing(name);
    if (file.empty()) {
      const QString dir = gui::GetFileDir(QString::fromStdString(FileName), true);
      file = Existing(dir.toStdString() + name);
    }
    if (file.empty()) {
      if (IncludeMissing) IncludeMissing("Отсутствует Include файл:\r" + name);
      return;  // the statements stay as they were loaded
    }
    std::vector<std::string> included;
    casefile::ReadTextLines(file, included);
    // Included lines go straight to the result, so an include( inside them is not expanded.
    for (const std::string& l : included) out.push_back(SubstituteVars(l, parts));
  }
  Lines = std::move(out);
}

std::string TAScript::SubstituteVars(std::string line, const std::vector<std::string>& parts) {
  if (viewers::LowerAscii(line).find("%var") == std::string::npos) return line;
  // The whole line is lowered, while the values put in keep their case: Title(%VAR1%) with the
  // part Abc gives title(Abc).
  line = viewers::LowerAscii(line);
  std::size_t from = 0;
  for (std::size_t p; (p = line.find("%var", from)) != std::string::npos;) {
    const std::size_t close = line.find('%', p + 4);
    if (close == std::string::npos) break;
    int n = 0;
    // For "%var2%" at p = 0, close is 5 and the digits are "2", which picks parts[2]. Text that is
    // no whole number gives 0 and ends the replacing, with the rest of the line left as it is; so
    // parts[0], the file name, is out of reach.
    const std::string digits = gui::TrimBlanks(line.substr(p + 4, close - p - 4));
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) n = 0;
    if (n <= 0) break;
    const std::string value =
        static_cast<std::size_t>(n) < parts.size() ? parts[static_cast<std::size_t>(n)] : "";
    line = (line.substr(0, p) + value + line.substr(close + 1)).substr(0, kMaxLine);
    from = p + value.size();  // a value holding "%var" is not expanded again
  }
  return line;
}

// A zero reference agrees with nothing: a computed 0 gives 0 < 0, and another x would need |x| <
// 0.0125 |x|.
bool Agrees(float reference, float computed) {
  // 2.5 % of the mean magnitude: 1.02 agrees with 1.0, 1.03 does not.
  return std::fabs(reference - computed) <
         0.025f * 0.5f * (std::fabs(reference) + std::fabs(computed));
}

}  // namespace crosscheck
