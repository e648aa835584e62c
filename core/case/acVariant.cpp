#include "core/case/acVariant.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "ftools/atCalc.h"
#include "ftools/atNumeric.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

using cf::VariantKind;

constexpr int kMsgIndexBounds = 25;
constexpr int kMsgNoCompile = 47;
constexpr int kMsgBadVariant = 102;
constexpr int kMsgNotDefined = 103;
constexpr int kMsgNotBound = 104;

// Characters of an item text, of a quantity's text handed to the formula run, of a listing
// text and of a routine's name.
constexpr std::size_t kItemChars = 60;
constexpr std::size_t kTextChars = 80;
constexpr std::size_t kListChars = 21;
constexpr std::size_t kNameChars = cf::kVariantNameLen;

// Table argument codes: the largest PHI number and the offset of the user variables.
constexpr std::int32_t kLastPhiArg = 1000;
constexpr std::int32_t kUserArg = 1000;

std::string first(std::string_view s, std::size_t n) {
  return std::string(os::utf8_firstchars(s, n));
}

void badlines(HcContext& c, std::string_view key) {
  acError(c, acMsg(c.msg, kMsgBadVariant), key, " ", true);
}

// The next line of the variant's block; a missing one is message 102.
bool nextline(HcContext& c, std::string_view key) {
  if (acKidNextLine(c)) return true;
  badlines(c, key);
  return false;
}

// Whether the argument code of a table names something: a coordinate, the time, TTG, a PHI
// variable or a user variable of the case.
bool knownarg(const cf::KidMain& m, std::int32_t arg) {
  if (arg >= -5 && arg <= -1) return true;
  if (arg >= 1 && arg <= kLastPhiArg) return arg <= m.NoPHI;
  return arg > kUserArg && std::int64_t{arg} - kUserArg <= m.NoUSER;
}

// Creates the n elements, or reports the allocation under the name and gives false.
template <class T>
bool create(HcContext& c, std::optional<std::vector<T>>& a, std::int64_t n, std::string_view name) {
  try {
    a.emplace(static_cast<std::size_t>(n));
  } catch (const std::exception&) {
    a.reset();
    acCheckAlloc(c, 1, name);
    return false;
  }
  return true;
}

// The formula records after the count line: n lines of exactly one field.
bool readrecords(HcContext& c, std::string_view key, TVariant& v) {
  if (!nextline(c, key)) return false;
  const bool before = acIsError(c.err);
  const std::int32_t n = acKidFieldInt(c, 3);
  if (!before && acIsError(c.err)) return false;
  if (n < 0) {
    badlines(c, key);
    return false;
  }
  if (!create(c, v.CharCode, n, std::string(key) + "%CharCode")) return false;
  for (std::string& r : *v.CharCode) {
    if (!nextline(c, key)) return false;
    if (acKidFieldCount(c) != 1) {
      badlines(c, key);
      return false;
    }
    r = ft::fixlen(acKidFieldText(c, 1), ft::calcRecordLen);
  }
  v.name = "#MyForm";
  return true;
}

// The point count, the argument code and the points of a table.
bool readtable(HcContext& c, std::string_view key, TVariant& v) {
  if (!nextline(c, key)) return false;
  const bool before = acIsError(c.err);
  const std::int32_t points = acKidFieldInt(c, 3);
  if (!nextline(c, key)) return false;
  const std::int32_t arg = acKidFieldInt(c, 3);
  if (!before && acIsError(c.err)) return false;
  if (points > INT16_MAX || !knownarg(c.cas.Main, arg)) {
    badlines(c, key);
    return false;
  }
  v.TablePoints = static_cast<std::int16_t>(points);
  v.TableArg = static_cast<std::int16_t>(arg);
  if (!create(c, v.Table, 2 * std::int64_t{std::max(points, 0)}, std::string(key) + "%MyTable"))
    return false;
  for (std::int32_t j = 0; j < points; ++j) {
    if (!nextline(c, key)) return false;
    (*v.Table)[2 * j] = acKidFieldReal(c, 1);
    (*v.Table)[2 * j + 1] = acKidFieldReal(c, 2);
  }
  v.name = "#MyTable";
  return true;
}

// The kind (field 3 of the key line) and the lines of that kind, into a fresh record.
bool readbody(HcContext& c, std::string_view key, TVariant& v) {
  const bool before = acIsError(c.err);
  const std::int32_t kind = acKidFieldInt(c, 3);
  // A kind that does not read is reported by the field reader; the lines after it are not
  // taken as a constant's.
  if (!before && acIsError(c.err)) return false;
  acInitVariant(v);
  switch (kind) {
    case static_cast<std::int32_t>(VariantKind::Const):
      if (!nextline(c, key)) return false;
      acSetVariantConst(v, acKidFieldReal(c, 3));
      return true;
    case static_cast<std::int32_t>(VariantKind::Virt):
    case static_cast<std::int32_t>(VariantKind::Exter):
    case static_cast<std::int32_t>(VariantKind::Inter):
      if (!nextline(c, key)) return false;
      v.kind = static_cast<VariantKind>(kind);
      v.name = first(acKidFieldText(c, 3), kNameChars);
      return true;
    case static_cast<std::int32_t>(VariantKind::MyForm):
      v.kind = VariantKind::MyForm;
      return readrecords(c, key, v);
    case static_cast<std::int32_t>(VariantKind::MyTable):
      v.kind = VariantKind::MyTable;
      return readtable(c, key, v);
    default:
      badlines(c, key);
      return false;
  }
}

// Element (ix, iy, iz) of the view, 0 when the view does not hold it.
template <class T>
float element(const StkArray3<T>& a, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  const std::int32_t p[3] = {ix, iy, iz};
  if (a.data == nullptr) return 0.0f;
  for (int d = 0; d < 3; ++d)
    if (p[d] < a.lo[d] || p[d] > a.hi[d]) return 0.0f;
  return static_cast<float>(a(ix, iy, iz));
}

// Field N of the table at CV p, 0 when the table does not hold it.
template <class T>
float field(const StkArray4<T>& t, std::int32_t N, const CvPos& p) {
  if (t.data == nullptr || N < 1 || N > t.n) return 0.0f;
  return element(t.column(N), p.ix, p.iy, p.iz);
}

// The centre coordinate of index i along an axis, 0 when the axis does not hold it.
float centre(std::span<const float> axis, std::int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= axis.size()
             ? axis[static_cast<std::size_t>(i - 1)]
             : 0.0f;
}

// PHI variable arg's value x as a table argument: plus T0 for TG and TS, plus P0 for PF.
float phiArg(const AcCase& s, std::int32_t arg, float x) {
  if (arg == s.PhiIdx.ITG || arg == s.PhiIdx.ITS) x += s.T0;
  if (arg == s.PhiIdx.IPF) x += s.P0;
  return x;
}

// Column N of an unstructured cell table at cell iCELL, 0 when the table does not hold it.
template <class T>
float cellField(const cf::Array<T, 2>& t, std::int32_t N, std::int32_t iCELL) {
  if (!t.allocated() || N < 1 || N > t.hi(1) || iCELL < t.lo(0) || iCELL > t.hi(0)) return 0.0f;
  return static_cast<float>(t(iCELL, N));
}

inline VariantAt variantAt(const HcContext& c, const TVariant& v, const CvPos& at) {
  return {at, 0, &c, v.state};
}
inline VariantAt variantAt(const HcContext& c, const TVariant& v, std::int32_t cell) {
  return {CvPos{}, cell, &c, v.state};
}
// A face of a boundary patch: its cell, the patch and the face's place in the patch's list.
struct BoundAt {
  UskPos q;
  std::int32_t patch = 0;
};
inline VariantAt variantAt(const HcContext& c, const TVariant& v, const BoundAt& at) {
  return {CvPos{}, at.q.cell, &c, v.state, at.patch, at.q.pos};
}
inline std::int32_t cellOf(const BoundAt& at) {
  return at.q.cell;
}
inline const CvPos& cellOf(const CvPos& at) {
  return at;
}
inline std::int32_t cellOf(std::int32_t cell) {
  return cell;
}

// The value at position `at` (a CvPos, a cell or a face of a boundary patch), the table's
// argument read there.
template <class P>
float valueAt(HcContext& c, const TVariant& v, const P& at, std::string_view text) {
  switch (v.kind) {
    case VariantKind::NotDef:
      return 0.0f;
    case VariantKind::Const:
      return v.value;
    case VariantKind::Virt:
    case VariantKind::Exter:
    case VariantKind::Inter: {
      float value = 0.0f;
      if (v.fn != nullptr) v.fn(variantAt(c, v, at), value);
      return value;
    }
    case VariantKind::MyForm: {
      float value = 0.0f;
      acRunMyForm(c, v.code, cellOf(at), value, os::utf8_firstchars(text, kTextChars));
      return value;
    }
    case VariantKind::MyTable:
      break;
  }
  const std::int32_t n = v.TablePoints;
  if (!v.Table || n <= 0 || v.Table->size() < 2 * static_cast<std::size_t>(n)) return 0.0f;
  const float* t = v.Table->data();
  const auto un = static_cast<std::size_t>(n);
  return ft::interptable(acTableArgValue(c, v.TableArg, cellOf(at)), ft::Axis(t, un, 2),
                         ft::Axis(t + 1, un, 2));
}

}  // namespace

void acInitVariant(TVariant& v) {
  v = TVariant{};
}

void acInitVariant(TVariant& v, float value) {
  v = TVariant{};
  v.kind = VariantKind::Const;
  v.value = value;
  v.name = "#Const";
}

void acSetVariantConst(TVariant& v, float value) {
  ft::bcfree(v.code);
  v.CharCode.reset();
  v.Table.reset();
  v.kind = VariantKind::Const;
  v.value = value;
  v.name = "#Const";
}

void acFreeVariant(TVariant& v) {
  if (v.kind == VariantKind::MyForm) {
    ft::bcfree(v.code);
    v.CharCode.reset();
  } else if (v.kind == VariantKind::MyTable) {
    v.Table.reset();
  }
}

bool acReadVariant(HcContext& c, std::string_view key, TVariant& v) {
  if (!acKidIsKey(c, key)) return false;
  if (acKidFieldInt(c, 2) != 0)
    acError(c, "Variable= " + std::string(key), "NOT array !", " ", true);
  return readbody(c, key, v);
}

bool acReadVariantArray(HcContext& c, std::string_view key, std::span<TVariant> a) {
  if (!acKidIsKey(c, key)) return false;
  const std::int32_t i = acKidFieldInt(c, 2);
  if (i < 1 || static_cast<std::size_t>(i) > a.size()) {
    acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
    return true;
  }
  return readbody(c, key, a[static_cast<std::size_t>(i - 1)]);
}

void parBCastVariant(HcContext& c, TVariant& v) {
  const NtRun& r = c.run;
  if (!r.IsParallel) return;
  const bool root = r.MyID == 0;
  std::int32_t kind = static_cast<std::int32_t>(v.kind);
  std::int32_t n = v.CharCode ? static_cast<std::int32_t>(v.CharCode->size()) : 0;
  std::int32_t arg = v.TableArg, points = v.TablePoints;
  acBcastInt4(r, kind, n, arg, points);
  if (!root) {
    // A receiver holds only what process 0 sends.
    ft::bcfree(v.code);
    v.CharCode.reset();
    v.Table.reset();
    v.kind = static_cast<VariantKind>(kind);
    v.TableArg = static_cast<std::int16_t>(arg);
    v.TablePoints = static_cast<std::int16_t>(points);
  }
  acBcastReal(r, v.value);
  acBcastString(r, v.name);
  if (v.kind == VariantKind::MyForm) {
    if (!root) create(c, v.CharCode, n, "parBCastVariant%CharCode");
    acCheckErrors(c);
    if (v.CharCode)
      for (std::string& rec : *v.CharCode) acBcastString(r, rec);
  } else if (v.kind == VariantKind::MyTable) {
    const std::int32_t values = 2 * std::max(points, 0);
    if (!root) create(c, v.Table, values, "parBCastVariant%Table");
    acCheckErrors(c);
    // The points in one message: abscissa and value of each point in turn.
    if (values > 0) acBcastRealArr(r, *v.Table, values);
  }
}

void acLoadFormulaVariant(HcContext& c, TVariant& v, std::string_view group, std::string_view item,
                          int mode) {
  if (v.kind != VariantKind::MyForm) return;
  std::string text;
  try {
    const std::span<const std::string> records =
        v.CharCode ? std::span<const std::string>(*v.CharCode) : std::span<const std::string>();
    int code = ft::bcload(c.form.calc, records, v.code, mode);
    if (code == 0) code = ft::bccheck(v.code);
    if (code == 0) code = ft::bcfold(c.form.calc, v.code);
    if (code == 0) return;
    text = ft::bcerrortext(c.form.calc, code, c.msg.ByteCode);
  } catch (const ft::StopError& e) {
    // Records that break the record format itself (a count that does not read, or counts that
    // contradict the records): the same error, with the calculator's finding.
    ft::bcfree(v.code);
    text = e.what();
  }
  acError(c, std::string(acMsg(c.msg, kMsgNoCompile)) + " MyForm " + std::string(group),
          first(item, kItemChars), first(text, ft::bcTextLen));
  if (acIsError(c.err)) acCheckErrors(c);
}

float acGetVariantValue(HcContext& c, const TVariant& v, const CvPos& at, std::string_view text) {
  return valueAt(c, v, at, text);
}

float acGetVariantValue(HcContext& c, const TVariant& v, std::int32_t cell, std::string_view text) {
  return valueAt(c, v, cell, text);
}

float acGetVariantValue(HcContext& c, const TVariant& v, const UskPos& at, std::int32_t patch,
                        std::string_view text) {
  return valueAt(c, v, BoundAt{at, patch}, text);
}

float acTableArgValue(const HcContext& c, std::int32_t arg, const CvPos& p) {
  const AcFieldViews& f = c.views;
  const AcCase& s = c.cas;
  if (arg > kUserArg) return field(f.F4, arg - kUserArg, p);
  if (arg >= 1) return phiArg(s, arg, field(f.F8, arg, p));
  switch (arg) {
    case -1:
      return centre(f.XC, p.ix);
    case -2:
      return centre(f.YC, p.iy);
    case -3:
      return centre(f.ZC, p.iz);
    case -4:
      return static_cast<float>(c.cur.Time);
    case -5:
      return element(f.TTG, p.ix, p.iy, p.iz) + s.T0;
    default:
      return 0.0f;
  }
}

// The unstructured grid: the variables at the cell and the coordinates of its centre (0 for a
// cell the grid does not hold); the gas temperature is not kept there.
float acTableArgValue(const HcContext& c, std::int32_t arg, std::int32_t cell) {
  if (arg > kUserArg) return cellField(c.fields.usF4, arg - kUserArg, cell);
  if (arg >= 1) return phiArg(c.cas, arg, cellField(c.fields.usF8, arg, cell));
  if (arg == -4) return static_cast<float>(c.cur.Time);
  const UskArray<UskCell>& cells = c.ugrid.grid.cells;
  if (arg >= -3 && arg <= -1 && cell >= cells.lo() && cell <= cells.hi())
    return cells(cell).Centre[static_cast<std::size_t>(-arg - 1)];
  return 0.0f;
}

void acGetVariantConst(const TVariant& v, float& value, bool& isConst) {
  value = v.value;
  isConst = v.kind == VariantKind::Const;
}

std::string acVariantToStr(const TVariant& v) {
  std::string s;
  switch (v.kind) {
    case VariantKind::NotDef:
      s = "????";
      break;
    case VariantKind::Const:
      s = ft::trimr(ft::realtostr(v.value));
      break;
    case VariantKind::Virt:
      s = "Virt(" + ft::trimr(v.name) + ")";
      break;
    case VariantKind::Exter:
      s = "Ext(" + ft::trimr(v.name) + ")";
      break;
    case VariantKind::Inter:
      s = "Int(" + ft::trimr(v.name) + ")";
      break;
    case VariantKind::MyTable:
      s = "MyTable(" + std::to_string(v.TableArg) + ")";
      break;
    case VariantKind::MyForm:
      s = "MyForm(" + std::to_string(v.CharCode ? v.CharCode->size() : 0) + ")";
      break;
  }
  return first(s, kListChars);
}

void acPrintVariant(HcContext& c, TVariant& v, std::string_view group, std::string_view item) {
  const std::string it = first(item, kItemChars);
  if (v.kind == VariantKind::NotDef) {
    acError(c, acMsg(c.msg, kMsgNotDefined), group, it);
  } else if (cf::namesRoutine(v.kind) && v.fn == nullptr) {
    acError(c, std::string(acMsg(c.msg, kMsgNotBound)) + " {" + ft::trimr(v.name) + "}: ", group,
            it);
  } else if (v.kind == VariantKind::MyForm && !acHasModel(c.models, kMyFormModel)) {
    // A program without the user-formula model (one built on the solver's core alone) cannot
    // evaluate a formula.
    acStopNotAvailable(c, group, it);
  }
  if (acIsError(c.err)) acCheckErrors(c);
}

}  // namespace hc
