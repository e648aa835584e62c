/*
 * Opens a case from the files that share the grid file's folder and base name. OpenCase wraps
 * OpenCaseFiles to turn a lack of memory into a message; the latter reads the grid, then the
 * geometry objects, then the variables and steps. Only the grid is required: a later file that its
 * reader rejects gives a warning and the opening still succeeds.
 */
#include "gui/postview/aDoc.h"

#include <new>

#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "ftools/atTOOLS.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace fieldscope {

void TDocStatus::Show(const QString& text) const {
  if (Text) Text(text);
  if (Repaint) Repaint();
}

namespace {

// Sets the wait cursor for a scope.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(const TDocStatus& s) : s_(s) {
    if (s_.WaitCursor) s_.WaitCursor(true);
  }
  ~WaitCursorScope() {
    if (s_.WaitCursor) s_.WaitCursor(false);
  }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  const TDocStatus& s_;
};

}  // namespace

std::string FindCaseFile(const std::string& name) {
  return ft::findinputfile(name, gui::Install().IsLinux ? ft::OsRule::Linux : ft::OsRule::Win);
}

void DocError(const QString& text) {
  gui::MessageDlg(text, QMessageBox::Critical, QMessageBox::Ok);
}

void DocWarning(const QString& text) {
  gui::MessageDlg(text, QMessageBox::Warning, QMessageBox::Ok);
}

void ReadErrorBox(const std::string& path) {
  DocError(QStringLiteral("Ошибка чтения файла\n") + QString::fromStdString(path));
}

QString CaseText(std::string_view bytes) {
  std::size_t n = bytes.size();
  while (n > 0 && static_cast<unsigned char>(bytes[n - 1]) < 33) --n;
  const std::string_view s = bytes.substr(0, n);
  // Plain ASCII passes this test unchanged; CP1251 Cyrillic text seldom forms valid UTF-8, so it
  // falls through to the conversion.
  if (os::is_valid_utf8(s)) return QString::fromUtf8(s.data(), qsizetype(s.size()));
  return QString::fromStdString(os::cp1251_to_utf8(s));
}

TADoc::TADoc() = default;

TADoc::~TADoc() = default;

bool TADoc::OpenCase(const QString& path, const TDocStatus& status) {
  // a table the readers do not size themselves (names, steps) may still fail to grow: the
  // opening ends with the memory box, no exception leaves it
  try {
    return OpenCaseFiles(path, status);
  } catch (const std::bad_alloc&) {
    DocError(QStringLiteral("Мало памяти\n{OpenCase}"));
    status.Show(QString());
    return false;
  }
}

bool TADoc::OpenCaseFiles(const QString& path, const TDocStatus& status) {
  const bool linux = gui::Install().IsLinux;
  CaseDir = gui::GetFileDir(path, linux).toStdString();
  QString name = gui::GetFileName(path, linux);
  const qsizetype dot = name.lastIndexOf('.');
  // Only the last extension goes: pipe.v2.kgr gives pipe.v2, and a name whose only dot comes first
  // stays whole.
  if (dot > 0) name.truncate(dot);
  CaseName = name.toStdString();
  // Raised before any file is read, so a failed opening changes it too.
  ++Generation;

  status.Show(QStringLiteral("Идет загрузка сеточной информации, ждите...."));
  const std::string given = CaseDir + CaseName + ".kgr";
  const std::string grid = FindCaseFile(given);
  if (grid.empty()) {
    DocError(QStringLiteral("Файл геометрии\n%1\n не найден").arg(QString::fromStdString(given)));
    status.Show(QString());
    return false;
  }
  {
    WaitCursorScope wait(status);
    os::Unit u;
    // Form 0 is rejected; 1 makes ReadGrid run with isbin true, another value with false.
    const int form = cf::kgrOpen(u, grid);
    bool ok = false;
    if (form == 0)
      DocError(QStringLiteral("Неверная структура файла геометрии"));
    else {
      // Set before ReadGrid because the read-error box names this path.
      gridFile_ = grid;
      ok = ReadGrid(u, form == 1, status);
    }
    // Cleared before the result is tested, so a failed read leaves no loading text behind.
    status.Show(QString());
    if (!ok) return false;
  }
  ObjectCount = 0;
  GeoObjects.clear();
  const std::string geo = FindCaseFile(CaseDir + CaseName + ".kgeo");
  if (!geo.empty()) {
    os::Unit u;
    if (!u.open_binary(geo, os::OpenStatus::Old) || !ReadGeometry(u)) {
      DocWarning(QStringLiteral("Неверная структура KGO-файла"));
      // Drops whatever was read before the failure, so no partial object list is kept.
      ObjectCount = 0;
      GeoObjects.clear();
    }
  }

  const std::string phi = FindCaseFile(CaseDir + CaseName + ".kphi");
  if (phi.empty()) return true;
  {
    os::Unit u;
    if (!u.open_binary(phi, os::OpenStatus::Old) || !ReadPhiFile(u)) {
      DocWarning(QStringLiteral("Отсутствуют файлы результатов[1]"));
      return true;
    }
  }
  status.Show(QStringLiteral("Идет загрузка информации о Ф-переменных, ждите...."));
  {
    WaitCursorScope wait(status);
    if (!ReadResultFiles()) DocWarning(QStringLiteral("Отсутствуют файлы результатов[2]"));
    HistMin = 0;
    HistMax = 1;
    FirstTime = 0;
    LastTime = 1;
    StepCount = static_cast<std::int32_t>(Steps.size());
    if (StepCount > 0) {
      // Entries 1 to StepCount match the step numbers, with one spare after them: 3 steps give 5
      // elements.
      HistTime.assign(std::size_t(StepCount) + 2, 0.0f);
      HistValue.assign(std::size_t(StepCount) + 2, 0.0f);
      // Taken by position, so these are the earliest and latest times only if Steps is in time
      // order by now.
      FirstTime = Steps.front().Info.Time;
      LastTime = Steps.back().Info.Time;
    }
  }
  status.Show(QString());
  return true;
}

}  // namespace fieldscope
