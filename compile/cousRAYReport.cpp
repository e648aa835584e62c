// The diagnostics of the rays in the grid debug log (inconsistent lines through surfaces and
// contours, the rays of a flat grid) and the two small tables the refinement keeps while it
// reads the rays.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "ftools/AtSTL.h"
#include "ftools/fformat.h"

namespace co {

namespace {

const ft::FFormat kReals("(10(1pe12.4))");  // reals in the scientific layout, 10 a line
const ft::FFormat kCodes("(10i5)");         // media codes and flags
const ft::FFormat kNumbers("(10i4)");       // patch numbers

void put(CoDiag& d, std::string_view line) {
  coWriteSlot(d, kSlotDebugLog, line);
}

// The values with the format, as many lines as it takes; nothing for no values.
void putvalues(CoDiag& d, const ft::FFormat& f, const std::vector<ft::FArg>& v) {
  if (v.empty()) return;
  for (const std::string& line : ft::fwrite_records(f, v)) put(d, line);
}

// A label line and the values under it.
template <class T>
void putlist(CoDiag& d, std::string_view label, const ft::FFormat& f, const std::vector<T>& v) {
  put(d, label);
  std::vector<ft::FArg> args;
  for (const T& x : v) {
    if constexpr (std::is_floating_point_v<T>)
      args.emplace_back(x);
    else
      args.emplace_back(std::int64_t{x});
  }
  putvalues(d, f, args);
}

// The count line "*** <label>=" with the count in 5 columns.
void putcount(CoDiag& d, std::string_view label, std::size_t n) {
  put(d, ft::fwrite("(a,i5)", {label, static_cast<std::int64_t>(n)}));
}

// The first n values of a list.
template <class T>
std::vector<T> first(const std::vector<T>& v, std::int32_t n) {
  return std::vector<T>(v.begin(), v.begin() + n);
}

// The points and flags of hits.
std::vector<float> points(const std::vector<CousHit>& h) {
  std::vector<float> v;
  for (const CousHit& x : h) v.push_back(x.v);
  return v;
}
std::vector<std::int32_t> flags(const std::vector<CousHit>& h) {
  std::vector<std::int32_t> v;
  for (const CousHit& x : h) v.push_back(x.flag);
  return v;
}

// The letter of axis a (0-2).
char axisletter(int a) {
  return static_cast<char>('X' + a);
}

// The title of a report: an empty line, the text, the ray axis A (0-2) counted from 1 and the
// stars.
void puttitle(CoDiag& d, std::string_view text, int A) {
  put(d, "");
  put(d, ft::fwrite("(a,i1,a)", {text, std::int64_t{A + 1}, " *************"}));
}

// The name of the STL file of the triangles of an inconsistent line along axis A: "rays_" +
// axis (1-3) + "_" + count + ".stl", trimmed, in the folder of the result files.
std::string badraystl(const CousRays& r, int A) {
  std::string name =
      "rays_" + std::to_string(A + 1) + "_" + std::to_string(r.NoErrorCross) + ".stl";
  return r.ResFolder + coCut(name, 132);
}

}  // namespace

void cousReportBadRay(CoDiag& d, const CousRays& r, const CousRayLine& l) {
  if (!coIsOpen(d, kSlotDebugLog)) return;
  puttitle(d, " ********** ERROR Scan in direction=", l.A);
  const std::string l1 = std::string(1, axisletter(l.B)) + "=  ";
  const std::string l2 = std::string(1, axisletter(l.C)) + "=  ";
  put(d, ft::fwrite("(a4,1pe12.4,a4,1pe12.4)", {l1, l.p1, l2, l.p2}));
  const CousCurRay& c = r.CurRay;
  const std::int32_t n = c.NoCross;
  put(d, "");
  put(d, " ============== Output Current RAY ==================");
  putcount(d, "*** NoCross=", static_cast<std::size_t>(n));
  putlist(d, "====== Cross Points:", kReals, first(c.CrossPoints, n));
  putlist(d, "====== PRPS_before:", kCodes, first(c.PRPS_before, n));
  putlist(d, "====== PRPS_after:", kCodes, first(c.PRPS_after, n));
  putlist(d, "====== CCrossObjID:", kNumbers, first(c.CrossObjID, n));
  putlist(d, "====== CObjID_before:", kNumbers, first(c.ObjID_before, n));
  putlist(d, "====== CObjID_after:", kNumbers, first(c.ObjID_after, n));
  const std::vector<CousHit>& raw = r.ScanHits.raw;
  put(d, "");
  put(d, " ============== Initial Current RAY ==================");
  putcount(d, "*** DbNoCross=", raw.size());
  putlist(d, "====== ZCross Points:", kReals, points(raw));
  putlist(d, "====== ZFlagCrossRay:", kCodes, flags(raw));
  std::vector<float> norm;
  for (const CousHit& x : raw) norm.push_back(x.ScaNorm);
  putlist(d, "====== ZScaNorm:", kReals, norm);
  const std::vector<CoTriangle>& tri = r.CurPatchRec->Triangles;
  static const ft::FFormat kVertex("(4x,a,3(1pe12.4))");
  for (const CousHit& x : raw) {
    const CoTriangle& t = tri[static_cast<std::size_t>(x.FaceID - 1)];
    put(d, "");
    put(d, ft::fwrite("(a,i10)", {"====== FaceID:", std::int64_t{x.FaceID}}));
    const struct {
      const char* label;
      const ft::Vec3& p;
    } rows[] = {{"P1 =", t.p1}, {"P2 =", t.p2}, {"P3 =", t.p3}, {"NORM =", t.normal}};
    for (const auto& row : rows) {
      const ft::FArg args[] = {row.label, row.p[0], row.p[1], row.p[2]};
      put(d, ft::fwrite(kVertex, args));
    }
  }
  ft::AtSTLSave st;
  if (!ft::atOpenSaveSTL(st, badraystl(r, l.A), "Error Facet", 0, false)) return;
  for (const CousHit& x : raw) {
    const CoTriangle& t = tri[static_cast<std::size_t>(x.FaceID - 1)];
    ft::atAddTriSTL(st, t.p1.data(), t.p2.data(), t.p3.data());
  }
  ft::atCloseSaveSTL(st);
}

void cousReportBadScan2D(CoDiag& d, const CousRays& r, const CousRayLine& l, int axis, float c) {
  if (!coIsOpen(d, kSlotDebugLog)) return;
  puttitle(d, " ********** ERROR Scan 2D in direction=", l.A);
  std::int64_t line[3] = {0, 0, 0};  // the line's indices along X, Y, Z (0 along the ray)
  line[l.B] = l.i1;
  line[l.C] = l.i2;
  put(d, ft::fwrite("(a,3i10)", {" iFIX/iyFIX/izFIX = ", line[0], line[1], line[2]}));
  put(d, axis == 1 ? " Scanning   = along X_FIG" : " Scanning   = along Y_FIG");
  put(d, ft::fwrite("(a,1pe12.4)", {axis == 1 ? " Value Y_FIG = " : " Value X_FIG = ", c}));
  const auto hits = [&d](std::string_view title, const std::vector<CousHit>& h) {
    put(d, "");
    put(d, title);
    putcount(d, "*** NoCross=", h.size());
    putlist(d, "====== Cross Points:", kReals, points(h));
    putlist(d, "====== ZFlagCrossRay:", kCodes, flags(h));
  };
  hits(" ============== Source ray ======================", r.ScanHits.raw);
  hits(" ============== Final ray ==================", r.ScanHits.hits);
}

void cousPrintRays2D(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                     const CousRays& r) {
  if (g.GridDim == CousGridDim::Full || !coIsOpen(d, kSlotDebugLog)) return;
  const bool cut = keys.IsCUTCELL;
  // per kind of grid: the plane's name and its two sections, each the ray axis and the axis
  // of its rows (the other axis of the plane)
  struct Kind {
    CousGridDim dim;
    const char* plane;
    int ray[2], row[2];
  };
  static constexpr Kind kinds[] = {{CousGridDim::XY, "2DXY", {0, 1}, {1, 0}},
                                   {CousGridDim::YZ, "2DYZ", {2, 1}, {1, 2}},
                                   {CousGridDim::XZ, "2DXZ", {0, 2}, {2, 0}}};
  const Kind& k = *std::find_if(std::begin(kinds), std::end(kinds),
                                [&g](const Kind& x) { return x.dim == g.GridDim; });
  static const ft::FFormat kPoints("(1x,i4,10(1pe13.4))");
  static const ft::FFormat kFirst("(1x,i4,1pe13.4,20(i4))");
  static const ft::FFormat kSecond("(1x,i4,1pe13.4,10(i6))");
  // the fields of a row in their order
  enum Field { Points, ObjID, PRPS, ObjBefore, Type };
  std::vector<Field> fields = {Points, ObjID, PRPS, ObjBefore};
  if (cut) std::swap(fields[2], fields[3]);
  if (g.GridDim == CousGridDim::XY) fields.push_back(Type);
  const char* const names[] = {"CrossPoints", "CrossObjID", "PRPS_Before", "ObjID_Before",
                               "TypeCross"};
  // the layers: the two node lines of the single layer of a cut XY grid, else line 1
  const int layers = g.GridDim == CousGridDim::XY && cut ? 2 : 1;
  for (int s = 0; s < 2; ++s) {
    const int ray = k.ray[s], row = k.row[s];
    const CousRayTable& t = cousRayFamily(r, ray);
    if (!t.present()) continue;
    // the row axis is the table's first index when it follows the ray axis in cyclic order
    const bool rowfirst = row == cousTransAxis1(ray);
    const CousAxisLines lines = cousFineLines(g, row);
    const CousLevelArray& centre = row == 0 ? g.axp : row == 1 ? g.ayp : g.azp;
    const int nrows = cut ? lines.N + 1 : lines.N;
    const char letter = axisletter(row);
    const std::string index = std::string("IF") + letter;
    const std::string coord = std::string(1, letter) + (cut ? "F" : "P");
    for (int layer = 1; layer <= layers; ++layer) {
      const std::string rayname = std::string(1, axisletter(ray)) + "-direction ===========";
      const std::string scan =
          layers == 2 ? "Scan(" + std::to_string(s + 1) + "*" + std::to_string(layer) + "): "
                      : "Scan(" + std::to_string(s + 1) + "): ";
      put(d, "");
      put(d, std::string(" ========= ") + k.plane + ", " + scan + rayname);
      put(d, "");
      for (Field f : fields) {
        put(d, " " + index + "   " + coord + "   " + names[f] + " ....");
        put(d, " ----------------------------");
        for (int j = 1; j <= nrows; ++j) {
          const RayCrossings& rec = rowfirst ? t(j, layer) : t(layer, j);
          if (rec.NoCross <= 0) continue;
          const std::size_t n = static_cast<std::size_t>(rec.NoCross);
          std::vector<ft::FArg> args{std::int64_t{j}};
          if (f == Points) {
            for (std::size_t i = 0; i < n; ++i) args.emplace_back(rec.CrossPoints[i]);
            putvalues(d, kPoints, args);
            continue;
          }
          args.emplace_back(cut ? lines.line(j) : centre(j, centre.top()));
          const auto add = [&args](const auto& list, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) args.emplace_back(std::int64_t{list[i]});
          };
          if (f == ObjID) add(rec.CrossObjID, n);
          if (f == PRPS) add(rec.PRPS_Before, n + 1);
          if (f == ObjBefore) add(rec.ObjID_Before, n + 1);
          if (f == Type)
            for (std::size_t i = 0; i < n; ++i)
              args.emplace_back(std::int64_t{static_cast<std::int8_t>(rec.TypeCross[i])});
          putvalues(d, s == 0 ? kFirst : kSecond, args);
        }
      }
    }
  }
}

void cousTallyMedium(std::int16_t code, std::int16_t object, CousMediaTally& t,
                     std::int32_t times) {
  for (std::int32_t k = 0; k < t.n; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (t.code[i] == code) {
      t.count[i] += times;
      return;
    }
  }
  if (t.n >= 5) return;
  const std::size_t i = static_cast<std::size_t>(t.n++);
  t.code[i] = code;
  t.count[i] += times;
  t.object[i] = object;
}

int cousNoteObject(ARCell& c, std::int16_t object, int mode) {
  if (mode == 0) {
    c.ObjCross = object;
    return 0;
  }
  for (std::size_t k = 0; k < c.ObjSlot.size(); ++k) {
    if (c.ObjSlot[k] == 0) c.ObjSlot[k] = object;
    if (c.ObjSlot[k] == object) return static_cast<int>(k + 1);
  }
  return 4;
}

}  // namespace co
