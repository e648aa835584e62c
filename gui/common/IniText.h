// The plain ini files the GUIs exchange (case cameras .cam, colour schemes .cgl, zone cameras):
// section lines "[name]" and key lines "key=value". Sections and keys stay in the order they
// were first read or written; a read finds them without regard to letter case, a write replaces
// the value of the key in place (under the spelling the file holds) or appends it. Reals are
// written as the shortest text that reads back to the same single, flags as 1 or 0, colours and
// integers in decimal; the file is UTF-8 with LF line ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace gui {

class IniText {
 public:
  IniText() = default;
  // The text of the file; a missing or unreadable file gives an empty text (and false).
  bool LoadFromFile(const QString& fileName);
  // The sections and keys of the text; lines that are neither (comments, blanks) are dropped.
  void SetText(const QByteArray& text);
  QByteArray Text() const;
  // Writes the whole text (through a temporary file, so a failed write leaves the old file);
  // false when it cannot be written.
  bool SaveToFile(const QString& fileName) const;

  bool HasKey(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // The default when the key is absent or its text is no integer.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // An integer other than 0 (or "true") is true, 0 (or "false") false; else the default.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  // The text with "." as decimal point; the default when it is no number.
  float ReadFloat(const QString& section, const QString& key, float def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteFloat(const QString& section, const QString& key, float value);

 private:
  struct Section {
    QString Name;
    std::vector<std::pair<QString, QString>> Keys;
  };
  const QString* Find(const QString& section, const QString& key) const;
  Section& SectionFor(const QString& section);
  std::vector<Section> Sections_;
};

// The shortest text with "." as decimal point that reads back to the same single.
QString ShortestSingleText(float value);

}  // namespace gui
