/*
 * Delivers the statements or raw lines of one section at a time from input files held in memory.
 * coOpenInput moves the mode from None to KFile and from KFile to Nested, coFindSection then
 * rewinds the file and sets insection, and coNextStmt or coNextLine read on until a header, a
 * nested case line or the end of the file clears it. coCloseNested steps the mode back. All of
 * them share the position rd.pos and the place for messages d.where, which have to be kept in
 * step.
 */
#include "compile/coReader.h"

#include "compile/coWidths.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

constexpr std::size_t kStmtCols = 128;  // columns (characters) of a statement line
constexpr std::size_t kRawCols = 256;   // columns (characters) of a raw line

// Advances the position but leaves d.where.line alone, so callers count the line themselves.
// Returns false when no file is open or its lines are used up.
bool readline(CoReader& rd, std::string& line) {
  if (rd.pos.file < 0) return false;
  const std::vector<std::string>& lines = rd.files[rd.pos.file].lines;
  if (rd.pos.next >= lines.size()) return false;
  line = lines[rd.pos.next++];
  return true;
}

// A header line "[name]..." matches the sought section when the text between "[" and the first
// "]" equals as many leading characters of the name (letter case ignored); "[]" matches any.
bool headermatch(std::string_view l, std::string_view sought, ft::OsRule os) {
  if (l.empty() || l[0] != '[') return false;
  const std::size_t p = l.find(']');
  if (p == std::string_view::npos) return false;
  const std::string_view inner = l.substr(1, p - 1);
  if (inner.empty()) return true;
  return ft::comparestr(inner, sought, static_cast<int>(inner.size()), os);
}

// The text between "#case(" and the first ")" of a case line (the rest without a ")").
std::string_view casetext(std::string_view l) {
  // The first six characters are dropped unchecked, so coIsCaseLine must have accepted the line
  // before.
  std::string_view t = l.substr(6);
  const std::size_t p = t.find(')');
  return p == std::string_view::npos ? t : t.substr(0, p);
}

void endsection(CoReader& rd, CoDiag& d) {
  rd.insection = false;
  d.where.section.clear();
}

}  // namespace

bool coIsCaseLine(std::string_view line, ft::OsRule os) {
  return line.size() >= 6 && ft::comparestr(line.substr(0, 6), "#case(", 6, os);
}

// A file already read is found by its exact name and not opened again; a failed read stores
// nothing. Files are only appended here, so an index held in a CoReadPos stays valid while the
// vector grows, which a pointer would not.
int coReadTextFile(CoReader& rd, CoDiag& d, int slot, const std::string& name) {
  for (std::size_t i = 0; i < rd.files.size(); ++i)
    if (rd.files[i].name == name) return static_cast<int>(i);
  CoTextFile f{name, {}};
  if (!coReadLines(d, slot, name, f.lines)) return -1;
  rd.files.push_back(std::move(f));
  return static_cast<int>(rd.files.size()) - 1;
}

std::string coEtcFile(const ft::Tools& t, std::string_view name) {
  return t.pathkvor + "etc" + t.dl() + std::string(name);
}

std::string coFindEtcFile(const ft::Tools& t, std::string_view name) {
  return ft::findinputfile(coEtcFile(t, name), t.os);
}

void coOpenInput(CoReader& rd, CoDiag& d, const std::string& name) {
  const std::string fname = ft::trimr(name);
  if (fname.empty()) coReportError(d, coMsg(d, 40));
  // Nesting goes one level deep: a request while a nested file is open leaves the reader as it is.
  if (rd.mode == CoReaderMode::Nested) return;
  const bool nested = rd.mode == CoReaderMode::KFile;
  // The place and position of the K-file are saved before both are overwritten below;
  // coCloseNested puts them back.
  if (nested) {
    rd.saved = d.where;
    rd.savedpos = rd.pos;
  }
  const int k = coReadTextFile(rd, d, nested ? kSlotNested : kSlotKFile, fname);
  if (k < 0) coReportError(d, coMsg(d, 40) + " " + fname);
  rd.mode = nested ? CoReaderMode::Nested : CoReaderMode::KFile;
  rd.pos = CoReadPos{k, 0};
  rd.buf.clear();
  rd.insection = false;
  d.where = CoWhere{coCut(fname, kTextWidth), 0, 0, {}};
}

void coFindSection(CoReader& rd, CoDiag& d, std::string_view name, std::string_view casename) {
  if (rd.mode == CoReaderMode::None) return;
  d.where.section = coCut(name, kSectionWidth);
  // Each search starts at the top of the file, so sections can be asked for in any order.
  rd.pos.next = 0;
  d.where.line = 0;
  d.where.headerline = 0;
  rd.insection = false;
  const bool nested = rd.mode == CoReaderMode::Nested;
  // A nested file sought without a section name is one section from its first line on.
  if (nested && ft::trimr(name).empty()) {
    rd.insection = true;
    return;
  }
  std::string line;
  const std::string cname = ft::trimr(casename);
  if (cname.empty() || !nested) {
    while (readline(rd, line)) {
      ++d.where.line;
      if (headermatch(coCut(line, kHeaderColumns), name, d.tools.os)) {
        rd.insection = true;
        d.where.headerline = d.where.line;
        return;
      }
    }
    coReportError(d, coMsg(d, 41) + coQuoted(name));
    return;
  }
  bool inblock = false;
  bool blockfound = false;
  while (readline(rd, line)) {
    ++d.where.line;
    const std::string l = coCut(line, kHeaderColumns);
    if (coIsCaseLine(l, d.tools.os)) {
      // The search covers only the first block that matches; a later block with the same name is
      // not reached.
      if (inblock) break;  // the next block ends the selected one
      const std::string_view t = casetext(l);
      // The length compared is that of the text in the file, so "#case(ab)" also selects the case
      // name "abc". Blank parentheses select no block.
      if (!ft::trimr(t).empty() &&
          ft::comparestr(t, cname, static_cast<int>(t.size()), d.tools.os)) {
        inblock = true;
        blockfound = true;
      }
      continue;
    }
    if (inblock && headermatch(l, name, d.tools.os)) {
      rd.insection = true;
      d.where.headerline = d.where.line;
      return;
    }
  }
  // Both outcomes are warnings and leave insection false, so the next read returns false at once.
  if (!blockfound)
    coReportError(d, coMsg(d, 42) + " #case(" + cname + ")", CoSeverity::Warning);
  else
    coReportError(d, coMsg(d, 43) + coQuoted(name), CoSeverity::Warning);
  endsection(rd, d);
}

bool coNextStmt(CoReader& rd, CoDiag& d, ft::CalcState& calc) {
  rd.stmt = CoStmt{};
  if (rd.mode == CoReaderMode::None || !rd.insection) return false;
  rd.buf.clear();
  std::string raw;
  bool complete = false;
  while (readline(rd, raw)) {
    ++d.where.line;
    std::string l = coCut(raw, kStmtCols);
    // Tested before the blanks are trimmed: only a "[" in the first column ends the section, and
    // an indented one is statement text.
    if ((!l.empty() && l[0] == '[') ||
        (rd.mode == CoReaderMode::Nested && coIsCaseLine(l, d.tools.os)))
      break;
    l = ft::triml(l);
    bool inquotes = false;
    bool comment = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
      // Unsigned, so that the bytes of Russian letters do not count as control characters, which
      // are turned into blanks.
      unsigned char ch = static_cast<unsigned char>(l[i]);
      if (ch < 32) {
        l[i] = ' ';
        continue;
      }
      if (ch == '"') {
        inquotes = !inquotes;
      } else if (ch == '!' && !inquotes) {
        if (i == 0) {
          comment = true;
        } else {
          l.resize(i);
        }
        break;
      }
    }
    // Comment and blank lines are skipped without ending a continuation, so they may stand between
    // the lines of one statement.
    if (comment) continue;
    l = ft::trimr(l);
    if (l.empty()) continue;
    // Tested after the comment and trailing blanks are gone, so "&" still continues the line when
    // a comment follows it.
    const bool cont = l.back() == '&';
    if (cont) l.pop_back();
    // Pieces are joined by one blank: "A = 1 +&" followed by "2" gives " A = 1 + 2".
    rd.buf = ft::trimr(rd.buf) + " " + l;
    if (rd.buf.size() > kStmtLen) rd.buf = coCut(rd.buf, kStmtLen);
    if (!cont) {
      complete = true;
      break;
    }
  }
  // The section ended before a statement was complete. Text left from a line with "&" is still
  // parsed and delivered, and the following call returns false.
  if (!complete) {
    endsection(rd, d);
    if (ft::trimr(rd.buf).empty()) return false;
  }
  rd.stmt = coParseStmt(calc, d, rd.buf);
  return true;
}

// Comments and blank lines come through as they stand. The header or case line that ends the
// section is consumed but not counted in d.where.line.
bool coNextLine(CoReader& rd, CoDiag& d, std::string& line) {
  rd.stmt = CoStmt{};
  if (rd.mode == CoReaderMode::None || !rd.insection) return false;
  std::string raw;
  if (readline(rd, raw)) {
    const std::string l = coCut(raw, kRawCols);
    const bool header = !l.empty() && l[0] == '[';
    if (!header && !(rd.mode == CoReaderMode::Nested && coIsCaseLine(l, d.tools.os))) {
      ++d.where.line;
      line = l;
      return true;
    }
  }
  endsection(rd, d);
  return false;
}

// The lines stay in rd.files, so opening the file again needs no disk access. Since insection is
// cleared, going back to the K-file restores its position but does not by itself resume reading a
// section.
void coCloseNested(CoReader& rd, CoDiag& d) {
  if (rd.mode == CoReaderMode::KFile) {
    rd.mode = CoReaderMode::None;
    rd.pos = CoReadPos{};
  } else if (rd.mode == CoReaderMode::Nested) {
    d.where = rd.saved;
    rd.pos = rd.savedpos;
    rd.mode = CoReaderMode::KFile;
  }
  rd.insection = false;
}

}  // namespace co
