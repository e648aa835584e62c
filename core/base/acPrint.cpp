/*
 * Lays out the solver's text output: banner, section headers and numbered items for the listing,
 * array sections and label=value lines for the debug file. The item routines share the number and
 * label width held in c.print, which acPrintHeader resets, so a header has to come before its
 * items. The array dumps all end in one block writer, section, which gets the text of a cell from
 * a callback and so serves reals, doubles and flag words alike. Lines for a closed unit are
 * dropped, so callers need not test whether the listing or debug file is open.
 */
#include "core/base/acPrint.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace hc {

namespace {

constexpr int kMsgEdition = 125;

// The fixed texts of the banner's edition block: the text before the catalogue's edition text
// (50 characters) and the notice line after it (36 characters).
constexpr std::string_view kEditionText = "*** Edition of this installation                : ";
constexpr std::string_view kEditionNotice = "*** Given with the suite's licence. ";
static_assert(kEditionText.size() == 50 && kEditionNotice.size() == 36);
// Characters of catalogue text 125 shown in the edition block.
constexpr std::size_t kEditionChars = 140;

// Columns of a section dump: characters per block line before the first column, and the
// width a block may take.
constexpr int kSectionLead = 5;
// Divided by the column width this gives the columns of a block: 6 for width 12, 5 for width 14, 4
// for width 17.
constexpr int kSectionWidth = 75;
constexpr int kMapColumnWidth = 17;

void put(HcContext& c, int L, std::string_view line) {
  if (c.units.isOpen(L)) c.units[L].file.write_line(line);
}

// The first n characters of the text under the run's rules.
std::string firstchars(const HcContext& c, std::string_view s, int n) {
  // A negative n counts as 0, since the conversion to an unsigned size would otherwise turn it
  // into a huge count. The Windows rule cuts by bytes, the other rules by whole UTF-8 characters.
  const auto k = static_cast<std::size_t>(std::max(n, 0));
  if (c.tools.os == ft::OsRule::Win) return std::string(s.substr(0, std::min(k, s.size())));
  return std::string(os::utf8_firstchars(s, k));
}

// The label filled with points to the label width, or cut to one character less and a point.
std::string dotted(const HcContext& c, std::string_view label) {
  // The length is counted in characters, so accented labels still line up. With width 20, a label
  // of 8 characters gets 12 points, one of exactly 20 stays as it is, and one of 25 becomes its
  // first 19 characters and a point.
  const std::string l = ft::trimr(label);
  const int n = ft::strlenchars(l, c.tools.os);
  const int W = c.print.ItemLabelWidth;
  if (n > W) return firstchars(c, l, W - 1) + ".";
  return l + std::string(static_cast<std::size_t>(W - n), '.');
}

// One numbered item: the number, the dotted label, "= " and the value text.
void item(HcContext& c, std::string_view label, std::string_view value) {
  // The number advances even when the listing is closed, so numbering does not depend on whether
  // anything is written.
  ++c.print.ItemNo;
  put(c, kLuListing,
      ft::fwrite("(1x,i2,'.',a)",
                 {std::int64_t{c.print.ItemNo}, dotted(c, label) + "= " + std::string(value)}));
}

// Builds the lines once for both the console and the listing, so the two banners cannot differ.
std::vector<std::string> bannerlines(const HcContext& c, std::string_view version,
                                     std::string_view date) {
  const std::string rule(56, '=');
  std::vector<std::string> b = {
      rule,
      "        N      ",
      "   *****^*****    : Kvor:",
      "   *         *    : Version " + std::string(version),
      " A >    *    > E  :------------------------------------",
      "   *         *    : " + ft::trimr(date),
      "   *****^*****    :------------------------------------",
      "        S         ",
      rule,
      " ",
  };
  const std::string_view edition = acMsg(c.msg, kMsgEdition);
  // The block is left out when the catalogue text is blank or begins with "?". The length test
  // must come first, because front() needs a text that is not empty.
  if (ft::trimlen(edition) > 0 && edition.front() != '?') {
    b.push_back("*** ------");
    // Trimmed a second time because the cut at 140 characters can leave blanks at the end.
    b.push_back(std::string(kEditionText) +
                ft::trimr(os::utf8_firstchars(ft::trimr(edition), kEditionChars)));
    b.push_back(std::string(kEditionNotice));
    b.push_back("*** ------");
  }
  return b;
}

// A number format given as text ("f10.3"): the format and its column width; nullopt when the
// text gives no width before its point.
struct NumberFormat {
  std::string format;
  int cw = 0;
};

std::optional<NumberFormat> givenformat(std::string_view text) {
  const std::string t = ft::trim(text);
  if (t.empty()) return std::nullopt;
  // The width is read from between the first format letter and the point: "f10.3" gives 10, and
  // "1Pg11.4" gives 11, as the scale factor's P is not among the letters sought. "f.3" has no
  // digit there and is refused.
  const std::size_t letter = t.find_first_of("FfEedg");
  const std::size_t point = t.find('.');
  if (letter == std::string::npos || point == std::string::npos || point < letter + 2)
    return std::nullopt;
  std::int32_t w = 0;
  const std::string digits = t.substr(letter + 1, std::min<std::size_t>(point - letter - 1, 2));
  if (ft::fread("(i2)", digits, std::array<ft::FRef, 1>{&w}) != ft::FReadStatus::Ok)
    return std::nullopt;
  // One more than the field width keeps neighbouring numbers apart, so "f10.3" takes columns of
  // 11. The minimum of 4 leaves room for the three-digit column number in the heading.
  NumberFormat f{"(" + t + ")", std::max(w + 1, 4)};
  // The object is built just to test the text: a malformed format makes the caller fall back to
  // its standard one instead of letting the exception end the dump.
  try {
    ft::FFormat check(f.format);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  return f;
}

// One section of a three-dimensional array into the debug file, in blocks of columns of width
// cw; cell(ix, iy, iz) gives the text of one array element.
template <class T>
void section(HcContext& c, const StkArray3<const T>& a, char axis, std::int32_t index,
             std::string_view title, const std::array<std::int32_t, 3>& offset,
             const std::optional<SectionLimits>& limits, int cw,
             const std::function<std::string(const T&)>& cell) {
  if (!c.units.isOpen(kLuDebug)) return;
  const char up = ft::toupperchar(axis, ft::OsRule::Linux);
  // pd is the axis held fixed, cd the one running across the columns and rd the one running down
  // the rows. An X section shows Y across and Z down, a Y section X across and Z down, and a Z
  // section X across and Y down; any letter other than X or Y counts as Z.
  const int pd = up == 'X' ? 0 : up == 'Y' ? 1 : 2;
  const int cd = pd == 0 ? 1 : 0;
  const int rd = pd == 2 ? 1 : 2;
  const std::string head = pd == 0 ? "Z/Y=|" : pd == 1 ? "Z/X=|" : "Y/X=|";
  // The index and the limits come in the caller's numbering, which is the array's own index plus
  // the offset. With offset 10 and bounds 1..12, index 25 becomes 15 and is clamped to 12. The
  // inner max keeps the bounds in order for an empty axis, as std::clamp requires.
  const std::int32_t p = std::clamp(index - offset[pd], a.lo[pd], std::max(a.lo[pd], a.hi[pd]));
  std::int32_t c1 = a.lo[cd], c2 = a.hi[cd], r1 = a.lo[rd], r2 = a.hi[rd];
  if (limits) {
    // Limits can narrow the range but never widen it past the array. With offset 10 and bounds
    // 1..12, columns 13 to 40 become 3 to 12.
    c1 = std::max(c1, limits->colF - offset[cd]);
    c2 = std::min(c2, limits->colL - offset[cd]);
    r1 = std::max(r1, limits->rowF - offset[rd]);
    r2 = std::min(r2, limits->rowL - offset[rd]);
  }
  const auto at = [&](std::int32_t col, std::int32_t row) -> const T& {
    std::array<std::int32_t, 3> i{};
    i[pd] = p;
    i[cd] = col;
    i[rd] = row;
    return a(i[0], i[1], i[2]);
  };
  const int k = kSectionWidth / cw;
  const std::int64_t ncols = std::int64_t{c2} - c1 + 1;
  put(c, kLuDebug, "");
  // An empty column range or array leaves just the blank line. The return must precede the loop,
  // which reads elements through at.
  if (ncols <= 0 || a.size() <= 0) return;
  // Rounded up so that a partial last block is counted: 14 columns at 6 a block give 3 blocks, of
  // 6, 6 and 2 columns.
  const std::int64_t blocks = (ncols + k - 1) / k;
  for (std::int64_t b = 0; b < blocks; ++b) {
    const std::int32_t first = c1 + static_cast<std::int32_t>(b * k);
    const int n = static_cast<int>(std::min<std::int64_t>(k, std::int64_t{c2} - first + 1));
    const auto F = static_cast<std::size_t>(n * cw + kSectionLead);
    // Cuts the line at the block's width F, so an overlong text in the last column cannot run past
    // the rule. The leading blank is added outside that width.
    const auto write = [&](const std::string& line) {
      std::string out(" ");
      out.append(line, 0, F);
      put(c, kLuDebug, out);
    };
    // Overwrites text at a fixed position and lengthens the line when needed. A cell text wider
    // than its column is therefore overwritten by the next cell and does not shift the columns
    // after it.
    const auto placed = [](std::string& line, std::size_t pos, std::string_view text) {
      if (line.size() < pos + text.size()) line.resize(pos + text.size(), ' ');
      line.replace(pos, text.size(), text);
    };
    put(c, kLuDebug,
        ft::fwrite("(a,i3,a,i3)", {std::string("Section I") + axis + "=", std::int64_t{p},
                                   " : " + std::string(title) + " :", std::int64_t{b + 1}}));
    std::string rule(F, '-');
    // Position 4 is also where the heading and the row labels have their bar, so the bars form one
    // vertical line.
    rule[kSectionLead - 1] = '|';
    write(rule);
    std::string line(F, ' ');
    placed(line, 0, head);
    // Centres the three-character number over its column: with width 12 it starts 4 places into
    // the cell, at positions 9, 21 and so on.
    for (int i = 0; i < n; ++i)
      placed(line, static_cast<std::size_t>(i * cw + (cw - 3) / 2 + kSectionLead),
             ft::fwrite("(i3)", {std::int64_t{first + i + offset[cd]}}));
    write(line);
    write(rule);
    for (std::int32_t r = r1; r <= r2; ++r) {
      // The same string serves all rows, so it is blanked first; otherwise shorter cell texts
      // would leave remains of the row above.
      line.assign(F, ' ');
      placed(line, 0, ft::fwrite("(i3,a)", {std::int64_t{r + offset[rd]}, " |"}));
      for (int i = 0; i < n; ++i)
        placed(line, static_cast<std::size_t>(i * cw + kSectionLead), cell(at(first + i, r)));
      write(line);
    }
    write(rule);
  }
}

// A section of numbers in the given format, or the standard one; with unsetMark, a value that
// marks an unset cell (-1952e-10) is shown as stars.
template <class T>
void numbersection(HcContext& c, const StkArray3<const T>& a, char axis, std::int32_t index,
                   std::string_view title, std::string_view format,
                   const std::array<std::int32_t, 3>& offset,
                   const std::optional<SectionLimits>& limits, NumberFormat standard,
                   bool unsetMark) {
  // Format and column width travel together, so falling back to the standard format also brings
  // its matching width.
  const NumberFormat nf = givenformat(format).value_or(standard);
  const ft::FFormat f(nf.format);
  section<T>(c, a, axis, index, title, offset, limits, nf.cw, [&](const T& v) {
    // Scaled by 1e10 the mark lies near -1952, and the band of half a unit on either side absorbs
    // float rounding, which an exact comparison would not.
    const float x = static_cast<float>(v) * 1.0e10f;
    if (unsetMark && x > -1952.5f && x <= -1951.5f) return std::string("  ***");
    const ft::FArg arg(v);
    return ft::fwrite(f, std::span<const ft::FArg>(&arg, 1));
  });
}

// One formatted debug line of label=value pairs.
void dbg(HcContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  // Tested here as well as in put, to save the formatting when the debug file is closed.
  if (c.units.isOpen(kLuDebug)) put(c, kLuDebug, ft::fwrite(fmt, args));
}

// With later set, the label begins with the separator from the pair before it: "b" becomes " ,
// b=".
std::string label(std::string_view l, bool later = false) {
  return (later ? " , " : "") + ft::trimr(l) + "=";
}

}  // namespace

void acPrintHeader(HcContext& c, int width, std::string_view title) {
  c.print.ItemNo = 0;
  c.print.ItemLabelWidth = width;
  put(c, kLuListing, "");
  const std::string t = ft::trimr(title);
  const int n = ft::strlenchars(t, c.tools.os);
  if (n == 0) {
    put(c, kLuListing, "  " + std::string(static_cast<std::size_t>(std::max(width, 0)), '-'));
    return;
  }
  // Sizes the dashes so that the header ends about where the "= " of the items below ends. Width
  // 30 and a title of 10 characters give 11 dashes on each side, 34 characters after the two
  // blanks; an odd difference makes the line one shorter.
  const int h = (width - n + 2) / 2;
  // Reached when the title is longer than the width, where no room for dashes is left; one on each
  // side is then written regardless.
  if (h <= 0) {
    put(c, kLuListing, "  -(" + t + ")-");
    return;
  }
  const std::string rule(static_cast<std::size_t>(h), '-');
  put(c, kLuListing, "  " + rule + "(" + t + ")" + rule);
}

void acPrintItemInt(HcContext& c, std::string_view label, std::int32_t v) {
  item(c, label, ft::trim(ft::inttostr(v)));
}

void acPrintItemReal(HcContext& c, std::string_view label, char, float v, std::string_view unit) {
  item(c, label, ft::trim(ft::realtostr(v)) + " " + std::string(unit));
}

void acPrintItemReal8(HcContext& c, std::string_view label, char, double v, std::string_view unit) {
  item(c, label, ft::trim(ft::doubletostr(v)) + " " + std::string(unit));
}

void acPrintItemText(HcContext& c, std::string_view label, std::string_view text) {
  item(c, label, ft::trimr(text));
}

void acPrintItemLogical(HcContext& c, std::string_view label, bool v) {
  // Does its own counting because the l4 field pads the value to four places, which item would not
  // do; it must advance the number just as item does.
  ++c.print.ItemNo;
  put(c, kLuListing,
      ft::fwrite("(1x,i2,'.',a,l4,a)",
                 {std::int64_t{c.print.ItemNo}, dotted(c, label) + "= ", v, " "}));
}

void acPrintBannerConsole(HcContext& c, std::string_view version, std::string_view date) {
  // Unlike acPrintNote, neither banner routine looks at the rank, so whichever process calls it
  // prints.
  for (const std::string& l : bannerlines(c, version, date)) os::writeconsole(l);
}

void acPrintBannerListing(HcContext& c, std::string_view version, std::string_view date) {
  for (const std::string& l : bannerlines(c, version, date)) put(c, kLuListing, l);
}

// Cuts or pads to n characters, not bytes: "é" with n = 3 gives one character and two blanks, 4
// bytes in all. The cut comes first, so the count cannot exceed n and the unsigned n - chars
// cannot wrap.
std::string acFixChars(std::string_view s, std::size_t n) {
  std::string t(os::utf8_firstchars(s, n));
  std::size_t chars = 0;
  for (std::size_t i = 0; i < t.size(); i += os::utf8_charlen(t, i)) ++chars;
  t.append(n - chars, ' ');
  return t;
}

std::string acQuoted(std::string_view s) {
  std::string q(1, '"');
  q.append(s);
  q.push_back('"');
  return q;
}

void acPrintSolverLine(HcContext& c, std::string_view text) {
  put(c, kLuListing, " Solver :-) " + ft::trimr(text));
}

void acPrintNote(HcContext& c, std::string_view line) {
  // Process 0 alone writes, so a parallel run shows the note once. The console gets it even when
  // the listing is closed.
  if (c.run.MyID != 0) return;
  if (c.units.isOpen(kLuListing)) c.units[kLuListing].file.write_line(line);
  os::writeconsole(line);
}

void acPrintRealSection(HcContext& c, const StkArray3<const float>& a, char axis,
                        std::int32_t index, std::string_view title, std::string_view format,
                        const std::array<std::int32_t, 3>& offset,
                        const std::optional<SectionLimits>& limits) {
  numbersection<float>(c, a, axis, index, title, format, offset, limits, {"(1Pg11.4)", 12}, true);
}

void acPrintPhiSection(HcContext& c, const StkArray3<const double>& a, char axis,
                       std::int32_t index, std::string_view title, std::string_view format,
                       const std::array<std::int32_t, 3>& offset,
                       const std::optional<SectionLimits>& limits) {
  // The unset mark is not looked for here, so such a value is printed as an ordinary number.
  numbersection<double>(c, a, axis, index, title, format, offset, limits, {"(1Pg13.6)", 14}, false);
}

void acPrintMapSection(HcContext& c, const StkArray3<const std::int32_t>& a, char axis,
                       std::int32_t index, const std::array<std::int32_t, 3>& offset) {
  // A flag text has 16 characters, so width 17 leaves one blank between cells.
  section<std::int32_t>(c, a, axis, index, "MapCV", offset, std::nullopt, kMapColumnWidth,
                        [](const std::int32_t& v) { return acFlagText(v); });
}

// Bit k decides position k: 1041 has bits 0, 4 and 10 set and gives "B...w.....W.....". Bit 3
// shows a point whether set or not, and bits above 15 are ignored.
std::string acFlagText(std::int32_t flags) {
  static constexpr std::string_view kLetters = "BGS.wesnlhWESNLH";
  std::string t(16, '.');
  for (int k = 0; k < 16; ++k)
    if ((flags >> k) & 1) t[static_cast<std::size_t>(k)] = kLetters[static_cast<std::size_t>(k)];
  return t;
}

// The routines from here to acDbgText write one debug line per call. For example, acDbgIntPair
// with "i", 3, "j", 12 writes " i=       3 , j=      12", each integer right-aligned in 8 places.
void acDbgReal8Pair(HcContext& c, std::string_view l1, double v1, std::string_view l2, double v2) {
  dbg(c, "(1x,2(a,g15.7))", {label(l1), v1, label(l2, true), v2});
}
void acDbgReal8(HcContext& c, std::string_view l, double v) {
  dbg(c, "(1x,a,g15.7)", {label(l), v});
}
void acDbgRealPair(HcContext& c, std::string_view l1, float v1, std::string_view l2, float v2) {
  dbg(c, "(1x,2(a,g13.5))", {label(l1), v1, label(l2, true), v2});
}
void acDbgReal(HcContext& c, std::string_view l, float v) {
  dbg(c, "(1x,a,g13.5)", {label(l), v});
}
void acDbgInt3(HcContext& c, std::string_view l1, std::int32_t v1, std::string_view l2,
               std::int32_t v2, std::string_view l3, std::int32_t v3) {
  dbg(c, "(1x,3(a,i8))",
      {label(l1), std::int64_t{v1}, label(l2, true), std::int64_t{v2}, label(l3, true),
       std::int64_t{v3}});
}
void acDbgIntPair(HcContext& c, std::string_view l1, std::int32_t v1, std::string_view l2,
                  std::int32_t v2) {
  dbg(c, "(1x,2(a,i8))", {label(l1), std::int64_t{v1}, label(l2, true), std::int64_t{v2}});
}
void acDbgInt(HcContext& c, std::string_view l, std::int32_t v) {
  dbg(c, "(1x,a,i8)", {label(l), std::int64_t{v}});
}
void acDbgLogical(HcContext& c, std::string_view l, bool v) {
  dbg(c, "(1x,a,l4)", {label(l), v});
}
void acDbgText(HcContext& c, std::string_view l, std::string_view text) {
  dbg(c, "(1x,a)", {label(l) + std::string(text)});
}

std::string acItemFormat(const HcContext& c, std::string_view label, int kind) {
  static constexpr std::string_view kDescriptors[] = {"l4", "i8", "g13.5", "d15.8", "1x,a"};
  // The kind is a position in the table above, so reordering the entries would change what callers
  // get.
  if (kind < 0 || kind >= static_cast<int>(std::size(kDescriptors)))
    throw std::out_of_range("acItemFormat: kind " + std::to_string(kind));
  return acItemFormat(c, label, kDescriptors[kind]);
}

// Returns a format that prints an item line like those of item, with the label built in as literal
// text. The caller supplies the item number, the value and a closing text, and must advance the
// number itself.
std::string acItemFormat(const HcContext& c, std::string_view label, std::string_view descriptor) {
  std::string quoted;
  // An apostrophe inside a quoted literal of a format has to be doubled, or it would end the
  // literal: "Flow's" becomes "Flow''s". This happens after the points are added, so the printed
  // label keeps its width.
  for (const char ch : dotted(c, label)) {
    quoted += ch;
    if (ch == '\'') quoted += '\'';
  }
  return "(' ',i2,'.','" + quoted + "='," + std::string(descriptor) + ",1x,a)";
}

}  // namespace hc
