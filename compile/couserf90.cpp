#include "compile/couserf90.h"

#include <algorithm>
#include <cstdio>

#include "compile/coContext.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::string_view kContinuation = "      ";  // the start of a continued piece

// The frame of a block of the second source: the rule, the title, the rule.
void title(std::vector<std::string>& out, std::string_view text) {
  const std::string rule = "!" + std::string(28, '-');
  out.push_back(rule);
  out.push_back(ft::trimr(text));
  out.push_back(rule);
}

void generated(std::vector<std::string>& out, std::span<const std::string> lines) {
  for (const std::string& l : lines)
    for (std::string& piece : coContinuedLines(ft::trimr(l))) out.push_back(std::move(piece));
}

void append(std::vector<std::string>& out, std::vector<std::string> lines) {
  for (std::string& l : lines) out.push_back(ft::trimr(l));
}

// The lines of the marker the template line starts with; false for a line of no marker.
struct Expansion {
  const CoUserCode& u;
  const CoUserFields& f;
  const CoSectionDir& dir;
  const CoRawSection& raw;
  ft::OsRule os;
  bool usewritten = false;  // the declarations holding "USE" went out with the first !&SETUSE

  bool expand(std::string_view line, std::vector<std::string>& out) {
    const auto is = [&](std::string_view marker) {
      return ft::comparestr(line, marker, static_cast<int>(marker.size()), os);
    };
    if (is("!&DEFUD")) {
      if (!f.decl.empty()) {
        title(out, "!- User Field");
        generated(out, f.decl);
      }
      title(out, "!- User Variables ");
      append(out, raw("USER Fortran Variables"));
    } else if (is("!&DEFUS")) {
      title(out, "!- User Subroutines ");
      append(out, raw("USER Fortran Subroutines"));
    } else if (is("!&VF")) {
      std::vector<int> written;  // each routine's body once, in the order of first naming
      for (int k : u.vfsections) {
        if (std::find(written.begin(), written.end(), k) != written.end()) continue;
        written.push_back(k);
        const std::string& name = dir.sections[k - 1].name;
        title(out, "!- " + name);
        append(out, raw(name));
      }
    } else if (is("!&SETUSE")) {
      const auto hasuse = [](const std::string& l) { return l.find("USE") != std::string::npos; };
      std::vector<std::string> use, other;
      for (const std::string& l : u.decllines) {
        if (hasuse(l))
          use.push_back(l);
        else if (!ft::trimr(l).empty())
          other.push_back(l);
      }
      if (!usewritten) generated(out, use);
      usewritten = true;
      generated(out, other);
    } else if (is("!&SETVF")) {
      generated(out, u.calllines);
    } else if (is("!&SETALLOC")) {
      generated(out, f.alloc);
    } else if (is("!&SETFREE")) {
      generated(out, f.release);
    } else {
      return false;
    }
    return true;
  }
};

// The lines of a template; message 122 and the tag when it cannot be read.
std::vector<std::string> readtemplate(CoDiag& d, std::string_view name) {
  std::vector<std::string> lines;
  if (!coReadLines(d, kSlotInput, coEtcFile(d.tools, name), lines))
    coReportError(d, coMsg(d, 122) + " " + std::string(name));
  return lines;
}

// Creates the source and writes the lines the producer gives; message 76 and the tag when it
// cannot be created or a write fails (the file is then incomplete).
template <class Producer>
void writesource(CoDiag& d, const std::string& name, std::string_view tag,
                 const Producer& produce) {
  const std::string failed = coMsg(d, 76) + std::string(tag);
  if (!coOpenTextUnit(d, kSlotOutput, name, true)) coReportError(d, failed);
  const std::vector<std::string> lines = produce();
  os::Unit& unit = coUnit(d, kSlotOutput);
  bool ok = true;
  for (const std::string& l : lines) ok = ok && unit.write_line(l);
  unit.flush();
  ok = ok && std::ferror(unit.file()) == 0;
  coCloseUnit(d, kSlotOutput);
  if (!ok) coReportError(d, failed);
}

}  // namespace

void coReadUserFields(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                      CoUserFields& f) {
  f = CoUserFields{};
  const bool us = m.unstructured();
  const std::string_view shape = us ? "(:)" : "(:,:,:)";
  const std::string_view grid = us ? "usk" : "stk";
  coFindSection(rd, d, "USER Fortran Fields");
  while (coNextStmt(rd, d, calc)) {
    const CoStmt& s = rd.stmt;
    if (!ft::comparestr(s.func, "ARRCELLS", 8, d.tools.os)) continue;
    for (int i = 1; i <= coStmtValueCount(s); ++i) {
      const std::string name = coTrim(coStmtValue(s, i));
      if (static_cast<int>(f.decl.size()) >= kMaxUserFields) coReportError(d, coMsg(d, 121));
      f.decl.push_back(coJoin({"   REAL(4),POINTER :: ", name, shape}));
      f.alloc.push_back(coJoin({"   CALL ", grid, "AllocCells('", name, "',", name, ")"}));
      f.release.push_back(coJoin({"   CALL ", grid, "FREECells(", name, ")"}));
    }
  }
}

std::vector<std::string> coContinuedLines(std::string_view line) {
  if (line.size() <= kSourceLineLen) return {std::string(line)};
  // where a piece may end: after a comma, an opening bracket or a blank outside quotes, past
  // the line's indentation
  std::vector<std::size_t> breaks;
  char quote = 0;
  for (std::size_t i = line.find_first_not_of(' '); i + 1 < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ',' || c == '(' || c == ' ') {
      breaks.push_back(i + 1);
    }
  }
  std::vector<std::string> out;
  std::size_t start = 0;
  std::string_view lead;
  while (lead.size() + line.size() - start > kSourceLineLen) {
    // the longest piece that fits with its "&"; without one the shortest there is
    std::size_t cut = 0;
    for (std::size_t b : breaks) {
      if (b <= start) continue;
      const bool fits = lead.size() + (b - start) + 1 <= kSourceLineLen;
      if (fits || cut == 0) cut = b;
      if (!fits) break;
    }
    if (cut == 0) break;  // nowhere to break: the rest stays whole
    out.push_back(coJoin({lead, line.substr(start, cut - start), "&"}));
    start = cut;
    lead = kContinuation;
  }
  out.push_back(coJoin({lead, line.substr(start)}));
  return out;
}

std::vector<std::string> coExpandUserTemplate(std::span<const std::string> tmpl,
                                              const CoUserCode& u, const CoUserFields& f,
                                              const CoSectionDir& dir, const CoRawSection& raw,
                                              ft::OsRule os) {
  std::vector<std::string> out;
  Expansion e{u, f, dir, raw, os};
  for (const std::string& l : tmpl) {
    const std::string line = coCut(l, kTemplateLineLen);
    if (!e.expand(line, out)) out.push_back(line);
  }
  return out;
}

void coWriteUserSources(CoReader& rd, CoDiag& d, const std::string& prefix, const CoUserCode& u,
                        const CoUserFields& f) {
  const std::vector<std::string> first = readtemplate(d, "mn.f90");
  writesource(d, prefix + "0.f90", " proj0.f90", [&] {
    std::vector<std::string> out;
    for (const std::string& l : first) out.push_back(coCut(l, kTemplateLineLen));
    return out;
  });
  const std::vector<std::string> second = readtemplate(d, "mu.f90");
  const CoRawSection raw = [&](std::string_view section) {
    std::vector<std::string> lines;
    coFindSection(rd, d, section);
    for (std::string l; coNextLine(rd, d, l);) lines.push_back(l);
    return lines;
  };
  writesource(d, prefix + "1.f90", " proj1.f90",
              [&] { return coExpandUserTemplate(second, u, f, rd.dir, raw, d.tools.os); });
}

// ---- the stages -----------------------------------------------------------------------------

void coUserFields(CoContext& c) {
  coReadUserFields(c.rd, c.diag, c.calc, c.mainset, c.userfields);
}

void coGenerateF90(CoContext& c) {
  coWriteUserSources(c.rd, c.diag, c.set.f90prefix, c.usercode, c.userfields);
}

}  // namespace co
