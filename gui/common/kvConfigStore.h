// The settings of the GUIs and the small routines of the configuration unit: the per-user ini
// file (KvSettings, the form storage), fonts and list-view column widths in it, number
// parsing, word splitting, and the cell painters of the tables.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QPainter;
class QRect;
class QSettings;
class QTreeView;
class QWidget;

namespace gui {

// An ini file whose section and key names match without regard to letter case: a read finds
// any spelling, a write replaces every spelling of its key (in every spelling of its section)
// and goes into a spelling of the section that the file still holds, else the one given.
class KvSettings {
 public:
  explicit KvSettings(const QString& iniFile);
  ~KvSettings();  // writes what changed
  KvSettings(const KvSettings&) = delete;
  KvSettings& operator=(const KvSettings&) = delete;

  bool Contains(const QString& section, const QString& key) const;
  QVariant Value(const QString& section, const QString& key, const QVariant& def = {}) const;
  void SetValue(const QString& section, const QString& key, const QVariant& value);
  void Remove(const QString& section, const QString& key);
  // Writes the file now; false when it could not be written.
  bool Sync();

 private:
  // The spellings in the file of a section and of a key of a section spelling.
  QStringList Sections(const QString& section) const;
  QString KeyIn(const QString& spelledSection, const QString& key) const;
  std::unique_ptr<QSettings> ini_;
};

// The ini storage of one form: the program's settings file and a current section for the
// routines below, and the form's own properties (its geometry and the widths of the panels
// it lists) in the section named after the form, read back when the form is first shown and
// written when it is hidden or closed.
class KvFormStorage : public QObject {
  Q_OBJECT
 public:
  explicit KvFormStorage(QWidget* form);

  QString IniFileName;
  QString IniSection;            // the section of the reads and writes below
  QString FormSection;           // the form's own section
  QList<QWidget*> StoredWidths;  // panels whose widths the form keeps

  QString ReadString(const QString& key, const QString& def) const;
  int ReadInteger(const QString& key, int def) const;
  bool ReadBoolean(const QString& key, bool def) const;
  void WriteString(const QString& key, const QString& value);
  void WriteInteger(const QString& key, int value);
  void WriteBoolean(const QString& key, bool value);

  // The form's geometry (Left, Top, Width, Height, Maximized) and the listed panels' widths
  // ("<panel>.Width") in the form's section.
  void SaveForm();
  void RestoreForm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* form_;
  bool restored_ = false;
};

// Binds the storage to the program's ini file (<GetLocalIniDir><executable name>.ini) and to
// the section named after the form (its object name, else its class name).
void SetupIniStorage(KvFormStorage& storage, QWidget& form);

// Colours in ini files: 0x00BBGGRR; 0x20000000 is the default colour (an invalid QColor).
int ColorToBGR(const QColor& c);
QColor ColorFromBGR(int bgr);

// A font as the settings keep it: the font, its colour (invalid: the default) and its
// Windows character set (204: Cyrillic).
struct TKFont {
  QFont Font;
  QColor Color;
  int CharSet = 204;
};

// The six keys <prefix>.Name, .Size, .CharSet, .Color, .Bold, .Italic in the section (which
// stays the storage's current section).
void WriteFont(const TKFont& font, KvFormStorage& storage, const QString& section,
               const QString& prefix);
// Missing keys give the default name, size 10, character set 204, the default colour, neither
// bold nor italic; the font's other style flags stay.
void ReadFont(TKFont& font, KvFormStorage& storage, const QString& section, const QString& prefix,
              const QString& defaultName, const QColor& defaultColor);

// The widths of the view's columns under <prefix>.COL<i> in the section; the storage's current
// section is restored afterwards. A missing width reads as 160, within the header's limits.
void WriteColumnWidths(const QTreeView& view, KvFormStorage& storage, const QString& section,
                       const QString& prefix);
void ReadColumnWidths(QTreeView& view, KvFormStorage& storage, const QString& section,
                      const QString& prefix);

// The text (without the characters below code 33 around it) as a number with "." as decimal
// point, an optional sign and exponent; otherwise the default, or 0 and false.
float StrToSingle(const QString& text, float def);
bool TryStrToSingle(const QString& text, float& value);

// Words 0..n of the line: maximal runs of characters that are not separators (empty: blank
// and TAB), after runs of blanks are reduced to one; at most n + 1 are stored, the others
// are empty. Returns the number stored.
int SplitString(const QString& line, QStringList& words, int n, const QString& separators);

// Cell painters of the tables' item delegates. The text centred in the cell with the
// painter's font, pen and brush, from the cell's left or top edge when it does not fit.
void DrawCellTextCentered(QPainter& painter, const QRect& cell, const QString& text);
// The cell without a one-pixel border filled with the colour.
void FillCellColor(QPainter& painter, const QRect& cell, const QColor& color);
// A line 2 pixels thick across the cell at its middle height: a sample of a graph line.
void DrawCellLine(QPainter& painter, const QRect& cell, const QColor& color);

}  // namespace gui
