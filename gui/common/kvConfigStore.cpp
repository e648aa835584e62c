/*
 * Stores a GUI's settings in a per-user ini file and holds small helpers for fonts, column widths,
 * numbers, words and table cells. KvSettings wraps QSettings and resolves letter case at each
 * access; the form storage opens a short-lived KvSettings per read or write, so values pass
 * between calls through the file. SetupIniStorage has to run first: it sets the file name and
 * sections and installs the event filter that restores and saves the form. The font and column
 * routines switch the storage's current section: the fonts leave it switched, the columns put it
 * back.
 */
#include "gui/common/kvConfigStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QRect>
#include <QSettings>
#include <QSplitter>
#include <QTreeView>
#include <QWidget>
#include <charconv>
#include <cmath>
#include <string>

#include "casefile/aDatTable.h"
#include "gui/common/kvConfig.h"

namespace gui {

// ---- KvSettings ----------------------------------------------------------------------------

KvSettings::KvSettings(const QString& iniFile)
    : ini_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

KvSettings::~KvSettings() = default;

QStringList KvSettings::Sections(const QString& section) const {
  QStringList found;
  for (const QString& g : ini_->childGroups())
    if (g.compare(section, Qt::CaseInsensitive) == 0) found.append(g);
  return found;
}

QString KvSettings::KeyIn(const QString& spelledSection, const QString& key) const {
  // childKeys lists the keys of the open group, so the loop breaks instead of returning: a group
  // left open would prefix the keys of later calls.
  ini_->beginGroup(spelledSection);
  QString found;
  for (const QString& k : ini_->childKeys())
    if (k.compare(key, Qt::CaseInsensitive) == 0) {
      found = k;
      break;
    }
  ini_->endGroup();
  return found;
}

bool KvSettings::Contains(const QString& section, const QString& key) const {
  for (const QString& g : Sections(section))
    if (!KeyIn(g, key).isEmpty()) return true;
  return false;
}

QVariant KvSettings::Value(const QString& section, const QString& key, const QVariant& def) const {
  for (const QString& g : Sections(section)) {
    const QString k = KeyIn(g, key);
    if (!k.isEmpty()) return ini_->value(g + "/" + k);
  }
  return def;
}

void KvSettings::Remove(const QString& section, const QString& key) {
  // A section may hold the key in several spellings and KeyIn returns one at a time, so the inner
  // loop repeats until none is left.
  for (const QString& g : Sections(section))
    for (QString k = KeyIn(g, key); !k.isEmpty(); k = KeyIn(g, key)) ini_->remove(g + "/" + k);
}

void KvSettings::SetValue(const QString& section, const QString& key, const QVariant& value) {
  // The old spellings go first and the sections are listed afterwards, because a section that lost
  // its last key is no longer found and the given spelling is then used. With only WIDTH in
  // [Main], writing main/Width creates [main]; with a second key there, the value goes into
  // [Main].
  Remove(section, key);
  const QStringList spelled = Sections(section);
  ini_->setValue((spelled.isEmpty() ? section : spelled.first()) + "/" + key, value);
}

bool KvSettings::Sync() {
  ini_->sync();
  return ini_->status() == QSettings::NoError;
}

// ---- the form storage ------------------------------------------------------------------------

KvFormStorage::KvFormStorage(QWidget* form) : QObject(form), form_(form) {}

QString KvFormStorage::ReadString(const QString& key, const QString& def) const {
  return KvSettings(IniFileName).Value(IniSection, key, def).toString();
}

int KvFormStorage::ReadInteger(const QString& key, int def) const {
  bool ok = false;
  const int v = ReadString(key, {}).trimmed().toInt(&ok);
  return ok ? v : def;
}

bool KvFormStorage::ReadBoolean(const QString& key, bool def) const {
  const QVariant v = KvSettings(IniFileName).Value(IniSection, key);
  // A missing key gives an invalid QVariant, hence def. For text, toBool takes an empty value, "0"
  // and "false" as false and other text as true.
  return v.isValid() ? v.toBool() : def;
}

void KvFormStorage::WriteString(const QString& key, const QString& value) {
  KvSettings(IniFileName).SetValue(IniSection, key, value);
}

void KvFormStorage::WriteInteger(const QString& key, int value) {
  KvSettings(IniFileName).SetValue(IniSection, key, value);
}

void KvFormStorage::WriteBoolean(const QString& key, bool value) {
  KvSettings(IniFileName).SetValue(IniSection, key, value);
}

namespace {

// A panel's width: its share of a splitter, or its own width.
void SetPanelWidth(QWidget& panel, int width) {
  if (auto* splitter = qobject_cast<QSplitter*>(panel.parentWidget())) {
    QList<int> sizes = splitter->sizes();
    const int i = splitter->indexOf(&panel);
    if (i < 0 || sizes.size() < 2) return;
    // The next panel, or the one before for the last panel, gives or takes the difference so that
    // the total stays: sizes 200 and 600 with 250 wanted for the first become 250 and 550. The
    // neighbour is held at 0 or more.
    const int other = i + 1 < sizes.size() ? i + 1 : i - 1;
    sizes[other] = std::max(0, sizes[other] + sizes[i] - width);
    sizes[i] = width;
    splitter->setSizes(sizes);
  } else {
    panel.resize(width, panel.height());
  }
}

}  // namespace

void KvFormStorage::SaveForm() {
  if (IniFileName.isEmpty()) return;
  KvSettings ini(IniFileName);
  const bool maximized = form_->isMaximized();
  // A maximized form stores the geometry it returns to, not the screen-filling one, so RestoreForm
  // can set the normal size first and maximize afterwards.
  const QRect g = maximized ? form_->normalGeometry() : form_->geometry();
  ini.SetValue(FormSection, "Left", g.x());
  ini.SetValue(FormSection, "Top", g.y());
  ini.SetValue(FormSection, "Width", g.width());
  ini.SetValue(FormSection, "Height", g.height());
  ini.SetValue(FormSection, "Maximized", maximized);
  for (QWidget* w : StoredWidths)
    if (w && !w->objectName().isEmpty())
      ini.SetValue(FormSection, w->objectName() + ".Width", w->width());
}

void KvFormStorage::RestoreForm() {
  if (IniFileName.isEmpty()) return;
  KvSettings ini(IniFileName);
  const auto number = [&](const QString& key, int def) {
    bool ok = false;
    const int v = ini.Value(FormSection, key).toString().toInt(&ok);
    return ok ? v : def;
  };
  const QRect now = form_->geometry();
  // Width stands for the saved geometry as a whole: without it the form keeps its place and size,
  // but stored panel widths are still applied. A single missing or unreadable number keeps the
  // present value.
  if (ini.Contains(FormSection, "Width")) {
    form_->setGeometry(number("Left", now.x()), number("Top", now.y()),
                       number("Width", now.width()), number("Height", now.height()));
    if (ini.Value(FormSection, "Maximized").toBool()) form_->setWindowState(Qt::WindowMaximized);
  }
  for (QWidget* w : StoredWidths)
    if (w && !w->objectName().isEmpty() && ini.Contains(FormSection, w->objectName() + ".Width"))
      SetPanelWidth(*w, number(w->objectName() + ".Width", w->width()));
}

bool KvFormStorage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_) {
    // restored_ limits the restore to the first show, so later shows keep what the user changed.
    // It also holds back saving until then, so a hide before the first show cannot overwrite the
    // stored geometry with the initial one.
    if (event->type() == QEvent::Show && !restored_) {
      restored_ = true;
      RestoreForm();
    } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && restored_) {
      SaveForm();
    }
  }
  return QObject::eventFilter(watched, event);
}

void SetupIniStorage(KvFormStorage& storage, QWidget& form) {
  QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const qsizetype dot = exe.lastIndexOf('.');
  if (dot > 0) exe.truncate(dot);
  storage.IniFileName = GetLocalIniDir(Install()) + exe + ".ini";
  QString name = form.objectName();
  if (name.isEmpty()) {
    name = form.metaObject()->className();
    // Drops the namespace: gui::TForm gives TForm. Without a colon lastIndexOf is -1 and the whole
    // name is kept.
    name = name.mid(name.lastIndexOf(':') + 1);
  }
  storage.FormSection = name;
  storage.IniSection = name;
  // The form must be the one the storage was built with, since eventFilter ignores events of other
  // objects.
  form.removeEventFilter(&storage);
  form.installEventFilter(&storage);
}

// ---- fonts and column widths ---------------------------------------------------------------

int ColorToBGR(const QColor& c) {
  if (!c.isValid()) return 0x20000000;
  // Red 255, green 128, blue 0 give 255 + 128 * 256 = 33023; alpha is not kept.
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor ColorFromBGR(int bgr) {
  if (bgr & 0xFF000000) return {};
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void WriteFont(const TKFont& font, KvFormStorage& storage, const QString& section,
               const QString& prefix) {
  storage.IniSection = section;
  storage.WriteString(prefix + ".Name", font.Font.family());
  storage.WriteInteger(prefix + ".Size", font.Font.pointSize());
  storage.WriteInteger(prefix + ".CharSet", font.CharSet);
  storage.WriteInteger(prefix + ".Color", ColorToBGR(font.Color));
  storage.WriteBoolean(prefix + ".Bold", font.Font.bold());
  storage.WriteBoolean(prefix + ".Italic", font.Font.italic());
}

void ReadFont(TKFont& font, KvFormStorage& storage, const QString& section, const QString& prefix,
              const QString& defaultName, const QColor& defaultColor) {
  storage.IniSection = section;
  font.Font.setFamily(storage.ReadString(prefix + ".Name", defaultName));
  const int size = storage.ReadInteger(prefix + ".Size", 10);
  // A font sized in pixels has point size -1, and WriteFont stores that number; it reads back as
  // 10.
  font.Font.setPointSize(size > 0 ? size : 10);
  font.CharSet = storage.ReadInteger(prefix + ".CharSet", 204) & 0xFF;
  const int noColor = ColorToBGR(defaultColor);
  const int color = storage.ReadInteger(prefix + ".Color", noColor);
  // A number equal to the default's returns defaultColor itself, with its alpha, which
  // ColorFromBGR could not restore.
  font.Color = color == noColor ? defaultColor : ColorFromBGR(color);
  font.Font.setBold(storage.ReadBoolean(prefix + ".Bold", false));
  font.Font.setItalic(storage.ReadBoolean(prefix + ".Italic", false));
}

namespace {

// The columns of the view with the section switched to the given one for the work.
template <class Work>
void InSection(KvFormStorage& storage, const QString& section, Work work) {
  const QString current = storage.IniSection;
  storage.IniSection = section;
  work();
  storage.IniSection = current;
}

}  // namespace

void WriteColumnWidths(const QTreeView& view, KvFormStorage& storage, const QString& section,
                       const QString& prefix) {
  InSection(storage, section, [&] {
    const QHeaderView* h = view.header();
    // i is the logical index, so a column moved by the user keeps its own width.
    for (int i = 0; i < h->count(); ++i)
      storage.WriteInteger(prefix + ".COL" + QString::number(i), h->sectionSize(i));
  });
}

void ReadColumnWidths(QTreeView& view, KvFormStorage& storage, const QString& section,
                      const QString& prefix) {
  InSection(storage, section, [&] {
    QHeaderView* h = view.header();
    for (int i = 0; i < h->count(); ++i) {
      const int w = storage.ReadInteger(prefix + ".COL" + QString::number(i), 160);
      h->resizeSection(i, std::clamp(w, h->minimumSectionSize(), h->maximumSectionSize()));
    }
  });
}

// ---- numbers and words -------------------------------------------------------------------

bool TryStrToSingle(const QString& text, float& value) {
  return casefile::TryStrToSingle(text.toStdString(), value);
}

float StrToSingle(const QString& text, float def) {
  float v = 0;
  return TryStrToSingle(text, v) ? v : def;
}

int SplitString(const QString& line, QStringList& words, int n, const QString& separators) {
  words.clear();
  for (int i = 0; i <= n; ++i) words.append(QString());
  const QString seps = separators.isEmpty() ? QString(" \t") : separators;
  // Reducing the blanks matters when the blank is not a separator: with "," as separator the line
  // "a  b,c" gives "a b" and "c".
  QString text = line;
  while (text.contains("  ")) text.replace("  ", " ");
  int found = 0;
  qsizetype i = 0;
  // A run of separators counts as one, so "a,,b" has two words and no empty one between them.
  // Words beyond index n are dropped: "a b c" with n = 1 stores a and b and returns 2.
  while (i < text.size() && found <= n) {
    while (i < text.size() && seps.contains(text[i])) ++i;
    const qsizetype from = i;
    while (i < text.size() && !seps.contains(text[i])) ++i;
    if (i > from) words[found++] = text.mid(from, i - from);
  }
  return found;
}

// ---- cell painters ---------------------------------------------------------------------------

void DrawCellTextCentered(QPainter& painter, const QRect& cell, const QString& text) {
  const QFontMetrics fm(painter.font());
  const int tw = fm.horizontalAdvance(text);
  const int th = fm.height();
  // Held at 0 so that a text larger than the cell starts at its left or top edge and loses only
  // its far end to the clip.
  const int dx = std::max(0, (cell.width() - tw) / 2);
  const int dy = std::max(0, (cell.height() - th) / 2);
  const QRect box(cell.left() + dx, cell.top() + dy, tw, th);
  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  // Only the box of the text is filled, with the brush the caller left set; FillCellColor leaves
  // its colour there.
  if (painter.brush().style() != Qt::NoBrush) painter.fillRect(box, painter.brush());
  painter.drawText(QPoint(box.left(), box.top() + fm.ascent()), text);
  painter.restore();
}

void FillCellColor(QPainter& painter, const QRect& cell, const QColor& color) {
  painter.setBrush(color);
  painter.fillRect(cell.adjusted(1, 1, -1, -1), color);
}

void DrawCellLine(QPainter& painter, const QRect& cell, const QColor& color) {
  // Rows mid - 1 and mid of the cell whose bottom edge is top + height.
  const int mid = (cell.top() + cell.top() + cell.height()) / 2;
  // With top 10 and height 20, mid is 20 and rows 19 and 20 are filled.
  painter.fillRect(QRect(cell.left(), mid - 1, cell.width(), 2), color);
}

}  // namespace gui
