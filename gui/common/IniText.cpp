/*
 * Parses ini text into an ordered list of sections, each an ordered list of key and value strings,
 * and turns that list back into text. Reads go through Find, which yields a pointer to the stored
 * value or null for the default; the typed writes format their value and end in WriteString. Names
 * are compared by linear search without regard to case.
 */
#include "gui/common/IniText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <charconv>

#include "gui/common/kvConfigStore.h"

namespace gui {

bool IniText::LoadFromFile(const QString& fileName) {
  Sections_.clear();
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  SetText(f.readAll());
  return true;
}

void IniText::SetText(const QByteArray& text) {
  Sections_.clear();
  QString all = QString::fromUtf8(text);
  // With a byte order mark in front, the first line would not start with "[" and its section would
  // be lost.
  if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
  Section* current = nullptr;
  for (const QString& raw : all.split('\n')) {
    // Trimming also removes the CR of files with CRLF line ends.
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      // A repeated section name continues the earlier section. The pointer stays valid because
      // only SectionFor grows the vector here, and its result replaces the pointer.
      current = &SectionFor(line.mid(1, line.size() - 2).trimmed());
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // Drops lines without "=", with an empty key, or ahead of the first section. Only the first
    // "=" splits: "a=b=c" gives key "a" and value "b=c".
    if (eq <= 0 || !current) continue;
    const QString key = line.left(eq).trimmed();
    bool known = false;
    for (const auto& k : current->Keys)
      known = known || k.first.compare(key, Qt::CaseInsensitive) == 0;
    // The first of several equal keys wins, unlike WriteString, where the last write does.
    if (!known) current->Keys.emplace_back(key, line.mid(eq + 1).trimmed());
  }
}

QByteArray IniText::Text() const {
  QByteArray out;
  for (const Section& s : Sections_) {
    if (!out.isEmpty()) out += '\n';
    out += '[' + s.Name.toUtf8() + "]\n";
    for (const auto& [key, value] : s.Keys) out += key.toUtf8() + '=' + value.toUtf8() + '\n';
  }
  return out;
}

bool IniText::SaveToFile(const QString& fileName) const {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = Text();
  // commit runs only after a complete write; otherwise QSaveFile discards its temporary file.
  return f.write(text) == text.size() && f.commit();
}

// The pointer is into Sections_, so it must not be kept across a write or a reload.
const QString* IniText::Find(const QString& section, const QString& key) const {
  for (const Section& s : Sections_) {
    if (s.Name.compare(section, Qt::CaseInsensitive) != 0) continue;
    for (const auto& k : s.Keys)
      if (k.first.compare(key, Qt::CaseInsensitive) == 0) return &k.second;
  }
  return nullptr;
}

IniText::Section& IniText::SectionFor(const QString& section) {
  for (Section& s : Sections_)
    if (s.Name.compare(section, Qt::CaseInsensitive) == 0) return s;
  Sections_.push_back({section, {}});
  return Sections_.back();
}

bool IniText::HasKey(const QString& section, const QString& key) const {
  return Find(section, key) != nullptr;
}

QString IniText::ReadString(const QString& section, const QString& key, const QString& def) const {
  const QString* v = Find(section, key);
  return v ? *v : def;
}

int IniText::ReadInteger(const QString& section, const QString& key, int def) const {
  const QString* v = Find(section, key);
  bool ok = false;
  const int n = v ? v->toInt(&ok) : 0;
  // ok is also false for a number outside the int range, so "2147483648" gives the default.
  return ok ? n : def;
}

bool IniText::ReadBool(const QString& section, const QString& key, bool def) const {
  const QString* v = Find(section, key);
  if (!v) return def;
  bool ok = false;
  const int n = v->toInt(&ok);
  if (ok) return n != 0;
  if (v->compare("true", Qt::CaseInsensitive) == 0) return true;
  if (v->compare("false", Qt::CaseInsensitive) == 0) return false;
  return def;
}

float IniText::ReadFloat(const QString& section, const QString& key, float def) const {
  const QString* v = Find(section, key);
  return v ? StrToSingle(*v, def) : def;
}

void IniText::WriteString(const QString& section, const QString& key, const QString& value) {
  Section& s = SectionFor(section);
  for (auto& k : s.Keys)
    if (k.first.compare(key, Qt::CaseInsensitive) == 0) {
      k.second = value;
      return;
    }
  s.Keys.emplace_back(key, value);
}

void IniText::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniText::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniText::WriteFloat(const QString& section, const QString& key, float value) {
  WriteString(section, key, ShortestSingleText(value));
}

QString ShortestSingleText(float value) {
  char buf[32];
  // to_chars ignores the locale and writes no closing zero, hence the length from r.ptr. A single
  // needs at most nine digits, a sign, a point and an exponent, about 15 characters, so the buffer
  // suffices.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return QString::fromLatin1(buf, r.ptr - buf);
}

}  // namespace gui
