/*
 * Reads the property database text into a FLOW and a STRUCT list, changes them together with their
 * bound list views and writes the whole file anew. Loading goes through TAFile for the raw lines,
 * and LoadFrom then sorts them into materials; saving builds the text with FileLines and
 * WriteBlock in the same layout that LoadFrom expects. Loading appends to the lists and does not
 * clear them. Comments of the read file are not kept, so a saved file carries just the ones
 * generated here.
 */
#include "gui/preproc/model/TADBProp.h"

#include <QSaveFile>

#include "ftools/atString.h"
#include "gui/preproc/model/TAFile.h"

namespace cw {

namespace {

// Begins with '!', so away from its place right after a header such a line is dropped as a
// comment.
constexpr char kRusNameMark[] = "!#RusName=";
constexpr int kMaxRusName = 255;  // characters
const std::string kRule = "!" + std::string(45, '=');
const std::string kMaterialRule = "!" + std::string(28, '-');

bool StartsWith(std::string_view s, std::string_view head) {
  // substr clips to the length of s, so a line shorter than head compares unequal instead of
  // reading past its end.
  return s.substr(0, head.size()) == head;
}

// The material kind a header line opens ('F' or 'S'), 0 for none.
char HeaderKind(std::string_view line) {
  // The letter case counts: "[f#" opens no material and is read as a property line.
  if (StartsWith(line, "[F#")) return 'F';
  if (StartsWith(line, "[S#")) return 'S';
  return 0;
}

ListRow RowOf(const TDBMaterial& m) {
  return ListRow{m.Name, {m.RusName}, false};
}

void WriteBlock(std::vector<std::string>& out, const char* title, char kind,
                const std::vector<TDBMaterial>& list) {
  // An empty list leaves out its title as well.
  if (list.empty()) return;
  out.insert(out.end(), {kRule, title, kRule});
  for (const TDBMaterial& m : list) {
    // The Russian name must directly follow the header, because LoadFrom looks for it on the next
    // line alone. A material A of kind 'F' gives "[F#A]" and then "!#RusName=...".
    out.insert(out.end(), {kMaterialRule, std::string("[") + kind + "#" + m.Name + "]",
                           kRusNameMark + m.RusName, kMaterialRule});
    out.insert(out.end(), m.Props.begin(), m.Props.end());
  }
}

}  // namespace

TADBProp::TADBProp(CaseContext& context) : Context(&context) {}

bool TADBProp::LoadFromFile() {
  // Cleared before reading, so the flag is also false after a failed load.
  DBChanged = false;
  return LoadFrom(Context->InstallFile("property", "pdb.k"));
}

bool TADBProp::LoadFrom(const std::string& fileName) {
  TAFile file;
  if (!file.LoadFromFile(fileName)) return false;
  IsUTF8 = file.IsUTF8 == 1;
  const std::vector<std::string>& lines = file.Lines;
  std::vector<TDBMaterial>* list = nullptr;  // the current material is its last one
  int read = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Without a '!' find gives npos and substr keeps the whole line.
    std::string line = lines[i].substr(0, lines[i].find('!'));
    // Only the right end is trimmed: property lines keep their indent, and a header must start in
    // the first column.
    line = ft::trimr(line);
    if (ft::trim(line).empty()) continue;
    if (const char kind = HeaderKind(line); kind != 0) {
      const std::size_t close = line.find(']');
      // The name starts at index 3, so the shortest valid header, "[F#A]", has its bracket at
      // index 4.
      if (close == std::string::npos || close < 4) continue;  // "[F#]": no name
      TDBMaterial m;
      m.Name = line.substr(3, close - 3);
      // A header without its Russian name still opens its material; the next line is then
      // read as any line.
      if (i + 1 < lines.size() && StartsWith(lines[i + 1], kRusNameMark)) {
        // The mark is 10 characters long. ++i consumes the name line, so the loop does not read it
        // again.
        const std::string rus = ft::trim(std::string_view(lines[++i]).substr(10));
        // Trimmed again, since the cut at the limit can leave a blank at the end.
        m.RusName = ft::trimr(ft::strcopychars(rus, kMaxRusName, ft::OsRule::Linux));
      }
      // Points to the member vector and not to the material, so it stays valid when push_back
      // moves the elements.
      list = &List(kind);
      list->push_back(std::move(m));
      ++read;
      continue;
    }
    // Statements before the first header belong to no material and are dropped.
    if (list != nullptr) list->back().Props.push_back(line);
  }
  return read > 0;
}

std::vector<std::string> TADBProp::FileLines() const {
  std::vector<std::string> out;
  // Must be the first line, as TAFile looks for the mark there alone.
  if (IsUTF8) out.emplace_back("!$CODE_UTF8");
  out.insert(out.end(), {kRule, "! База данных свойств Kvor7QT",
                         "! Коррекция " + Context->EditionTexts.HeaderName + " : " +
                             HeaderStamp(Context->Clock()),
                         kRule, "!"});
  WriteBlock(out, "! FLOW PROPERTY", 'F', FlowList);
  WriteBlock(out, "! STRUCT PROPERTY", 'S', StructList);
  return out;
}

bool TADBProp::SaveToFile() {
  // The question depends on DBChanged, the writing does not: an unchanged database is written
  // without asking.
  if (DBChanged &&
      !Context->State.Notifier->AskYesNo("База данных свойств изменена.\nСохранить изменения?"))
    return false;
  const std::string path = Context->InstallFile("property", "pdb.k");
  const std::string lineEnd = Context->Install.LineEnd.toStdString();
  std::string text;
  for (const std::string& l : FileLines()) text += l + lineEnd;
  QSaveFile f(QString::fromStdString(path));
  // Each step runs only if the one before succeeded, so commit replaces the old file only after
  // the full text was accepted.
  if (f.open(QIODevice::WriteOnly) &&
      f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
      f.commit())
    return true;
  Context->State.Notifier->ErrorBox("Не удалось записать базу данных свойств:\n" + path + "\n" +
                                    f.errorString().toStdString());
  return false;
}

int TADBProp::IndexOf(char kind, std::string_view name) const {
  const std::vector<TDBMaterial>& list = List(kind);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (SameAsciiCase(list[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

// The index is not checked, and a bound list view keeps its old row text: the caller sees to both.
void TADBProp::SetNames(char kind, int i, const std::string& name, const std::string& rusName) {
  TDBMaterial& m = List(kind)[i];
  m.Name = name;
  m.RusName = rusName;
  DBChanged = true;
}

void TADBProp::SetProps(char kind, int i, const std::vector<std::string>& lines) {
  List(kind)[i].Props = lines;
  DBChanged = true;
}

void TADBProp::SetListView(char kind, ListPort* view) {
  View(kind) = view;
  if (view == nullptr) return;
  view->Clear();
  for (const TDBMaterial& m : List(kind)) view->AppendRow(RowOf(m));
  if (!List(kind).empty()) view->Select(0);
}

void TADBProp::AddMaterial(char kind) {
  ListPort* view = View(kind);
  if (view == nullptr) return;
  std::vector<TDBMaterial>& list = List(kind);
  // Taken before the push, so n is also the index of the new entry: with 3 FLOW materials the new
  // one is FMAT_3 in row 3.
  const std::string n = std::to_string(list.size());
  list.push_back(TDBMaterial{(kind == 'F' ? "FMAT_" : "SMAT_") + n, "Материал #" + n, {}});
  view->AppendRow(RowOf(list.back()));
  view->Select(static_cast<int>(list.size()) - 1);
  DBChanged = true;
}

void TADBProp::DeleteMaterial(char kind) {
  ListPort* view = View(kind);
  if (view == nullptr || view->SelectedCount() != 1) return;
  const int i = view->SelectedIndex();
  std::vector<TDBMaterial>& list = List(kind);
  if (i < 0 || i >= static_cast<int>(list.size())) return;
  // Entry and row go together, because row i of the view stands for entry i of the list.
  list.erase(list.begin() + i);
  view->DeleteRow(i);
  DBChanged = true;
}

}  // namespace cw
