/*
 * Turns the values of a compiled case into line text and back. Writing goes from a typed value
 * through kidValueText to kidKeyLine. Reading goes the other way: splitKidSections groups the
 * lines by header, parseKidLine cuts a line into key, index and raw value text, and
 * readKidKeyValue converts that text once the caller has matched a key and so knows its type. The
 * functions share no state.
 */
#include "casefile/kid.h"

#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace cf {

std::string kidIntText(std::int32_t v) {
  return ft::trim(ft::inttostr(v));
}
std::string kidRealText(float v) {
  return ft::trim(ft::realtostr(v));
}
std::string kidLogText(bool v) {
  return ft::trim(ft::logtostr(v));
}

// Inner quotes are not escaped; readKidValue copes because it ends the text at the last quote.
std::string kidQuoted(std::string_view text) {
  std::string s = "\"";
  s += ft::trimr(text);
  s += '"';
  return s;
}

std::string kidValueText(const KidValue& v) {
  struct Text {
    std::string operator()(const std::string& s) const { return kidQuoted(s); }
    std::string operator()(std::int32_t i) const { return kidIntText(i); }
    std::string operator()(float r) const { return kidRealText(r); }
    std::string operator()(bool l) const { return kidLogText(l); }
  };
  return std::visit(Text{}, v);
}

std::string kidHeader(std::string_view name) {
  std::string s = "[";
  s += ft::trimr(name);
  s += ']';
  return s;
}

// The key must hold no comma, since parseKidLine ends it at the first one.
std::string kidKeyLine(std::string_view key, std::int32_t index, std::string_view valuetext) {
  std::string s = ft::trimr(key);
  s += ',';
  s += kidIntText(index);
  s += ',';
  s += valuetext;
  return s;
}

// VARTITLE,0,"a,b" gives key VARTITLE, index 0 and value "a,b" with its quotes still on. An empty
// key is refused only after out has been filled, so out is meaningful only on true.
bool parseKidLine(std::string_view line, KidLine& out) {
  const std::size_t c1 = line.find(',');
  if (c1 == std::string_view::npos) return false;
  const std::size_t c2 = line.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  std::int32_t index = 0;
  const std::string_view itext = line.substr(c1 + 1, c2 - c1 - 1);
  if (itext.empty() || !ft::isintstr(itext) || !ft::strtoint(itext, index)) return false;
  out.key = ft::trimr(line.substr(0, c1));
  out.index = index;
  out.value = std::string(line.substr(c2 + 1));
  return !out.key.empty();
}

bool readKidValue(std::string_view text, KidType type, KidValue& out) {
  switch (type) {
    case KidType::Text: {
      const std::size_t first = text.find('"');
      const std::size_t last = text.rfind('"');
      // A text without quotes gives npos, which also fails the first test; a lone quote fails the
      // second.
      if (first != 0 || last == first) return false;
      out = std::string(text.substr(1, last - 1));
      return true;
    }
    case KidType::Int: {
      std::int32_t v = 0;
      if (!ft::isintstr(text) || !ft::strtoint(text, v)) return false;
      out = v;
      return true;
    }
    case KidType::Real: {
      float v = 0;
      if (!ft::strtoreal(text, v)) return false;
      out = v;
      return true;
    }
    case KidType::Log:
      if (text != "T" && text != "F") return false;
      out = text == "T";
      return true;
  }
  return false;
}

bool kidKeyIs(const KidKey& key, const KidLine& line) {
  return ft::comparestr(key.name, line.key, kKidNameRule);
}

bool readKidKeyValue(const KidKey& key, const KidLine& line, KidValue& out) {
  if (!readKidValue(line.value, key.type, out)) return false;
  // Width 0 means no limit.
  if (key.type == KidType::Text && key.width > 0) {
    std::string& s = std::get<std::string>(out);
    s = std::string(os::utf8_firstchars(s, key.width));
  }
  return true;
}

std::vector<KidSection> splitKidSections(std::span<const std::string> lines) {
  std::vector<KidSection> out;
  for (const std::string& l : lines) {
    // [MAIN] has its bracket at 5, so the name is the 4 characters from 1. Without a closing
    // bracket the line counts as content.
    if (!l.empty() && l[0] == '[') {
      const std::size_t rb = l.find(']');
      if (rb != std::string::npos) {
        out.push_back(KidSection{l.substr(1, rb - 1), {}});
        continue;
      }
    }
    if (!out.empty()) out.back().lines.push_back(l);
  }
  return out;
}

// The result points into the caller's sections and lives no longer than they do.
const KidSection* findKidSection(std::span<const KidSection> sections, std::string_view name) {
  for (const KidSection& s : sections)
    if (ft::comparestr(s.name, name, kKidNameRule)) return &s;
  return nullptr;
}

}  // namespace cf
