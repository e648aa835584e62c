/*
 * Gives cyclic faces their own surface objects and, for the inclined case, first makes such faces
 * by joining boundary faces on opposite cut corners. The stage function is entered once per step,
 * and the inclined record in CousState carries results between the calls: the corner width found
 * in step 1 shapes the patches of step 2, and step 3 pairs the faces carrying the ids of the
 * corner objects. Joined faces hold a negative mark in ObjFace until relabel exchanges it for an
 * object id. Relabelling walks the faces up to NoFaces, so the partner faces must be erased and
 * the counters corrected before it.
 */
#include "compile/cousCycBC.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "compile/coKid.h"
#include "compile/coPOLYHED.h"
#include "compile/cousStage.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68;
constexpr int kMsgNoItems = 103;
constexpr std::int32_t kCyclicTypeCode = 120;  // coPatchTypeCode(1, 5)
constexpr std::string_view kFailure = "Наклоные ПГУ: ";

// Gives the faces of mark m the mark id; their number and area sum.
std::int32_t relabel(CousGrid& g, std::int16_t m, std::int32_t id, bool cyl, float& area) {
  // The sum is kept in double and narrowed once at the end, so many small faces added to a large
  // total do not lose their share to rounding. With no matching face both the area and the result
  // are 0.
  double sum = 0;
  std::int32_t n = 0;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    UNFace& u = g.face(f);
    if (u.ObjFace != m) continue;
    // ObjFace is a 16-bit field, so the new id must fit into it. Once overwritten, the face no
    // longer answers to the old mark.
    u.ObjFace = static_cast<std::int16_t>(id);
    sum += cousFaceArea(g, f, cyl);
    ++n;
  }
  area = static_cast<float>(sum);
  return n;
}

std::string countline(std::string_view label, std::int32_t n) {
  return ft::fwrite("(a,i10)", {label, n});
}

std::string vectorline(std::string_view label, const std::array<float, 3>& v) {
  return ft::fwrite("(a,3(1x,g12.5))", {label, v[0], v[1], v[2]});
}

}  // namespace

CoObject& cousAddCyclicObject(CoObjects& o, CoDiag& d, std::string_view name, std::int32_t id,
                              std::int32_t count, float area) {
  // cousAddObject gives a position counted from 1, hence the subtraction before indexing the list.
  CoObject& ob = o.list[static_cast<std::size_t>(
      cousAddObject(o, d, name, cf::kObjSurface, static_cast<int>(id), false) - 1)];
  ob.TypeCode = kCyclicTypeCode;
  ob.AreaTrue = area;
  ob.AreaGrid = area;
  ob.NoFaces = count;
  ob.USType = kUSFacesByMark;
  ob.ObjID = id;
  return ob;
}

void cousSetCyclicObjects(CousObjWork& w) {
  const struct {
    bool on;
    const char* name;
    std::int16_t mark;
    // A reference, so that the assignment at the end of the loop reaches the field in counts
    // through the constant table.
    std::int32_t& id;
  } axes[] = {{w.m.iscyclebcx, "CYCLE_BS_X", kMarkCyclicX, w.counts.CycleBC_ID_X},
              {w.m.iscyclebcy, "CYCLE_BS_Y", kMarkCyclicY, w.counts.CycleBC_ID_Y},
              {w.m.iscyclebcz, "CYCLE_BS_Z", kMarkCyclicZ, w.counts.CycleBC_ID_Z}};
  for (const auto& a : axes) {
    if (!a.on) continue;
    // The id is asked for before the faces are relabelled, and the object that uses it is added
    // before the next axis asks for its own. An axis without faces has changed no face at this
    // point, so leaving early leaves nothing to undo.
    const std::int32_t id = cousNextObjectID(w.o);
    float area = 0;
    const std::int32_t n = relabel(w.grid, a.mark, id, w.m.cylindrical(), area);
    if (n == 0) {
      cousNoItemsWarning(w.d, coPad(a.name, kPatchNameLen), a.name);
      continue;
    }
    cousAddCyclicObject(w.o, w.d, a.name, id, n, area);
    a.id = id;
  }
}

void cousCyclicStage(CousCyclicStageWork& w, int code) {
  CousState& s = w.us;
  if (!s.keys.IsCycleBC_XY) return;
  switch (code) {
    case 1:
      cousInclinedCyclicParams(w.d, s.keys, s.base, w.m.cylindrical(), w.dom, s.incl);
      break;
    case 2:
      // Needs DeltaX from step 1; with its initial 0 the corner prisms would have no width.
      cousAddTriPatches(w.d, s.incl, {w.counts.NX, w.counts.NY, w.counts.NZ, w.dom, w.m.typemesh},
                        w.p);
      break;
    case 3: {
      CousCyclicWork join{w.d, s.base, s.grid, w.o, w.counts, s.incl};
      cousCreateInclinedCyclic(join);
      break;
    }
    default:
      break;
  }
}

// ---- step 1: checks and geometry ------------------------------------------------------------

void cousInclinedCyclicParams(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& b, bool cyl,
                              const CoDomainBox& dom, CousInclined& in) {
  const float DomX = dom.SizeX, DomY = dom.SizeY;
  const auto fail = [&d](std::string_view reason) {
    coReportError(d, std::string(kFailure) + std::string(reason));
  };
  // Only the first failing check is reported. The last one also guards the formulas below: with
  // DomX above 1.01 DomY the argument of asin stays under about 0.99.
  if (!keys.IsNoRefZ && keys.MaxLevel > 0 && b.NFZ >= 2)
    fail("необходимо IsNoRefZ = .TRUE.");
  else if (cyl)
    fail("нельзя использовать цилиндрическую СК");
  else if (DomX <= 1.01f * DomY)
    fail("нужно DomX > DomY.");
  // The four cuts turn the rectangle into a hexagon, and these values describe the shift between
  // its opposite slanted sides. For DomX = 2 and DomY = 1, Alfa is asin(0.5) / 2 = 0.2618 (15
  // degrees), StepXY = 1.932, StepX = 1.866 and DeltaX = 0.134. StepX + DeltaX is DomX again, and
  // the shift from A to C is (StepX, DomY / 2) with length StepXY, at right angles to the slanted
  // sides.
  in.Alfa = std::asin(DomY / DomX) / 2;
  in.StepY = DomY;
  in.StepXY = DomX * std::cos(in.Alfa);
  in.StepX = std::sqrt(in.StepXY * in.StepXY - (DomY / 2) * (DomY / 2));
  in.DeltaX = std::tan(in.Alfa) * DomY / 2;
  coPrintTitle(d, "Параметры наклонных ПГУ");
  coPrintItem(d, "Угол Alfa", coRealToStr(180 * in.Alfa / 3.1416f));
  coPrintItem(d, "StepX", coRealToStr(in.StepX));
  coPrintItem(d, "StepY", coRealToStr(in.StepY));
  coPrintItem(d, "StepXY", coRealToStr(in.StepXY));
  coPrintItem(d, "DeltaX", coRealToStr(in.DeltaX));
}

// ---- step 2: the corner patches -------------------------------------------------------------

void cousAddTriPatch(CoDiag& d, CoPatches& p, const CoPatchGrid& grid, std::string_view name,
                     float x0, float y0, float sy, float z0, float sz, float DeltaX,
                     const std::array<float, 3>& xs, const std::array<float, 3>& ys) {
  CoPatch* added = nullptr;
  try {
    added = &coAddPatch(p, false, name, CoPatchType::Block, CoPatchShape::Body2D);
  } catch (const std::bad_alloc&) {
    // The code after the handler dereferences added, so this report must not return.
    coReportError(d, coMsg(d, 6));
  }
  CoPatch& r = *added;
  r.TypeCode = coPatchTypeCode(2, 1);
  r.Axis = 3;
  coSetPatchBox(r, x0, DeltaX, y0, sy, z0, sz);
  // The contour is a work area inside the patch table that each corner patch overwrites. Its
  // points must be fitted to the box before they are stored in the patch, measured for the areas
  // and written to the geometry record.
  CoContour& c = p.contour;
  c.s.assign(xs.begin(), xs.end());
  c.t.assign(ys.begin(), ys.end());
  coFitContour(c, x0, y0, DeltaX, sy, false);
  c.axis = 3;
  c.start = z0;
  c.length = sz;
  const CoGeoFinding f = coStoreContour(c, r.Segments, r.NoElement);
  if (f) coReportError(d, f.prefix + coMsg(d, f.msg) + f.affix);
  // Required as an output argument; the value is not used afterwards.
  float volume = 0;
  coContourAreas(c, sz, grid.onecell(), false, r.Area, volume);
  coWrite2DPatchGeo(d, p.geo, r.Name, r.TypeCode, c);
}

void cousAddTriPatches(CoDiag& d, const CousInclined& in, const CoPatchGrid& grid, CoPatches& p) {
  const float DomX = grid.dom.SizeX, DomY = grid.dom.SizeY, DomZ = grid.dom.SizeZ;
  // Each triangle is half the domain high, so two of them meet at mid-height on each X side. Along
  // Z the prism overhangs the domain by one percent at both ends (for DomZ = 10 it runs from -0.1
  // to 10.1), so its end planes do not coincide with the domain's boundary.
  const float h = DomY / 2, z0 = -0.01f * DomZ, sz = 1.02f * DomZ, dx = in.DeltaX;
  // the vertices of the table of corners, in units of the patch's box
  cousAddTriPatch(d, p, grid, "TRI_ZZ_A", 0, 0, h, z0, sz, dx, {0, 100, 0}, {0, 0, 100});
  cousAddTriPatch(d, p, grid, "TRI_ZZ_B", DomX - dx, 0, h, z0, sz, dx, {0, 100, 100}, {0, 0, 100});
  cousAddTriPatch(d, p, grid, "TRI_ZZ_C", DomX - dx, h, h, z0, sz, dx, {100, 100, 0},
                  {0, 100, 100});
  cousAddTriPatch(d, p, grid, "TRI_ZZ_D", 0, h, h, z0, sz, dx, {0, 100, 0}, {0, 100, 100});
}

// ---- step 3: joining the inclined faces -----------------------------------------------------

namespace {

constexpr const char* kCorners[4] = {"TRI_ZZ_A", "TRI_ZZ_B", "TRI_ZZ_C", "TRI_ZZ_D"};

const CoObject& corner(const CousCyclicWork& w, const char* name) {
  // The search returns a position counted from 1, and 0 when the name is absent.
  const int k = coFindObject(w.o, name, w.d.tools.os);
  if (k == 0) coReportError(w.d, std::string(kFailure) + "нет объекта " + name);
  return w.o.list[static_cast<std::size_t>(k - 1)];
}

// The existing cell of a boundary face (the larger of its two cells).
std::int32_t facecell(const CousGrid& g, std::int32_t f) {
  const UNFace& u = g.face(f);
  // The empty side of a boundary face holds 0, so the maximum picks the real cell whichever side
  // it is on.
  return std::max(u.Cell1, u.Cell2);
}

// The faces of the mark in face order, sorted by the row key IY + (IZ - 1) NFY of their cells;
// the count must be the object's (the fatal text names the letter).
void sortedfaces(CousCyclicWork& w, const CoObject& ob, char letter, bool first,
                 std::vector<std::int32_t>& list) {
  const CousGrid& g = w.grid;
  list.clear();
  for (std::int32_t f = 1; f <= g.NoFaces; ++f)
    if (g.face(f).ObjFace == ob.ObjID) list.push_back(f);
  const std::string X(1, letter);
  // The object's face count must still describe the grid. A difference means that faces were
  // relabelled or removed without a recount, and pairing by position would then be meaningless.
  if (static_cast<std::int32_t>(list.size()) != ob.NoFaces)
    coReportError(w.d, std::string("Сортировка граней FacesID_") + (first ? "//" : "") + X +
                           ": No_A <> NoTRI_" + X);
  const std::int64_t NFY = w.b.NFY;
  const auto key = [&](std::int32_t f) {
    const UNCell& c = g.cell(facecell(g, f));
    // Rows are numbered through Y first and then Z: with NFY = 8, a cell at IY = 3, IZ = 2 gets 3
    // + 8 = 11. The product is formed in 64 bits so that large grids do not overflow it. IX takes
    // no part, so cells differing only in IX get equal keys.
    return c.IY + (std::int64_t{c.IZ} - 1) * NFY;
  };
  // The sort works through callbacks on positions counted from 1. Position 0 stands for the
  // element held aside, which the hold callback fills and the comparison and copy callbacks read.
  std::int32_t held = 0;
  const auto at = [&](int i) { return i == 0 ? held : list[static_cast<std::size_t>(i - 1)]; };
  int failed = 0;
  ft::quicksortcb(
      1, static_cast<int>(list.size()), [&](int i) { held = at(i); },
      [&](int i, int j) {
        std::swap(list[static_cast<std::size_t>(i - 1)], list[static_cast<std::size_t>(j - 1)]);
      },
      [&](int i, int j) { list[static_cast<std::size_t>(i - 1)] = at(j); },
      [&](int i, int j) { return key(at(i)) > key(at(j)); },
      [&](int i, int) { return key(at(i)) >= key(held); },
      [&](int i, int) { return key(at(i)) <= key(held); }, failed);
  if (failed != 0) coReportError(w.d, "ОШИБКА сортировки TRI_ZZ_" + X);
}

}  // namespace

// Both corners are sorted by row, and then the faces at equal positions in the two lists are
// tested as a pair. A rejected face is not tried against another partner; it stays a boundary face
// of its corner object. Faces beyond the shorter list are left alone in the same way.
std::int32_t cousPairCyclicFaces(CousCyclicWork& w, int k) {
  CousGrid& g = w.grid;
  CousInclined& in = w.in;
  const bool ac = k == 1;
  // copies: the object table does not change while the faces are paired
  const CoObject first = corner(w, ac ? "TRI_ZZ_A" : "TRI_ZZ_B");
  const CoObject second = corner(w, ac ? "TRI_ZZ_C" : "TRI_ZZ_D");
  sortedfaces(w, first, ac ? 'A' : 'B', true, in.facesid_a);
  sortedfaces(w, second, ac ? 'C' : 'D', false, in.facesid_c);
  std::array<float, 3> lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
  std::int32_t pairs = 0;
  const std::size_t n = std::min(in.facesid_a.size(), in.facesid_c.size());
  const auto IY = [&g](std::int32_t f) { return std::int32_t{g.cell(facecell(g, f)).IY}; };
  // The first two faces fix the row offset between the corners, which the other pairs must repeat.
  // With first rows 1 and 5 the offset is 4, so a face in row 2 pairs only with one in row 6.
  const std::int32_t d0 = n == 0 ? 0 : IY(in.facesid_c[0]) - IY(in.facesid_a[0]);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t fa = in.facesid_a[i], fc = in.facesid_c[i];
    if (IY(fa) != IY(fc) - d0) continue;
    ft::Vec3 ca, cc, na, nc;
    const float aa = cousFaceCentre(g, fa, false, ca, na);
    const float ac_ = cousFaceCentre(g, fc, false, cc, nc);
    // The areas may differ by one percent of their mean: 1.00 and 1.005 give 0.005 / 1.0025, about
    // 0.005, and pass. The normals must cancel component by component, because each boundary
    // normal points into its own cell and the two sides face each other. Two zero areas give NaN,
    // which fails the comparison and rejects the pair.
    bool accept = std::abs(aa - ac_) / (0.5f * (aa + ac_)) <= 0.01f;
    for (std::size_t j = 0; j < 3; ++j) accept = accept && std::abs(na[j] + nc[j]) <= 0.01f;
    if (!accept) continue;
    ++pairs;
    UNFace& a = g.face(fa);
    UNFace& c = g.face(fc);
    // The partner cell takes the empty slot. A boundary face's normal points into its cell, so
    // a face whose cell is Cell1 is turned over: the normal then points to Cell2, as on every
    // inner face.
    if (a.Cell1 == 0) {
      a.Cell1 = std::max(c.Cell1, c.Cell2);
    } else {
      a.Cell2 = std::max(c.Cell1, c.Cell2);
      // Reversing the order of the corners is what turns the normal. Only the used part of the
      // node list is reversed, so unused places stay at the end.
      coReverseList(a.FaceNodes.data(), cousListLength(a.FaceNodes.data(), kFaceNodes));
    }
    a.ObjFace = ac ? kMarkCyclicAC : kMarkCyclicBD;
    // The face now has a cell on both sides and must stop counting as a boundary face.
    a.FaceFlags = static_cast<std::uint16_t>(a.FaceFlags & ~kFaceBoundary);
    for (std::size_t j = 0; j < 3; ++j) {
      const float s = cc[j] - ca[j];
      lo[j] = std::min(lo[j], s);
      hi[j] = std::max(hi[j], s);
    }
    // Two empty cells mark the partner for removal. It is not erased here, because the other pair
    // of corners is still to be processed and the collected face numbers must stay valid. Its cell
    // has already been copied into the joined face above.
    c.Cell1 = 0;
    c.Cell2 = 0;
  }
  (ac ? in.VEC_MIN_AC : in.VEC_MIN_BD) = lo;
  (ac ? in.VEC_MAX_AC : in.VEC_MAX_BD) = hi;
  return pairs;
}

void cousDeleteObject(CoDiag& d, CoObjects& o, std::string_view name) {
  const int k = coFindObject(o, name, d.tools.os);
  if (k == 0) return;
  coReportError(d, coJoin({coMsg(d, kMsgNoItems), "\"", ft::trimr(name), "\""}),
                CoSeverity::Warning);
  // the later objects move down one place, and the name index follows them
  CoObjects kept;
  // Pushing the kept objects into a new table rebuilds the name index along with the positions.
  // Positions found earlier are no longer valid: after removal of the third object, the former
  // fourth is the third.
  for (std::size_t i = 0; i < o.list.size(); ++i)
    if (static_cast<int>(i) != k - 1) coPushObject(kept, std::move(o.list[i]), d.tools.os);
  o = std::move(kept);
}

void cousRecountObjectFaces(const CousGrid& grid, CoObjects& o, std::string_view name,
                            ft::OsRule os) {
  const int k = coFindObject(o, name, os);
  if (k == 0) return;
  CoObject& ob = o.list[static_cast<std::size_t>(k - 1)];
  // Joined faces carry a negative mark instead of this id, so only the unpaired ones are counted.
  // AreaTrue is not touched here.
  cousObjectFaceArea(grid, ob.ObjID, -1, false, ob.AreaGrid, ob.NoFaces);
}

void cousAddInclinedCyclicObject(CousCyclicWork& w, std::string_view name, std::int16_t mark) {
  const std::int32_t id = cousNextObjectID(w.o);
  float area = 0;
  const std::int32_t n = relabel(w.grid, mark, id, false, area);
  cousAddCyclicObject(w.o, w.d, name, id, n, area);
  (mark == kMarkCyclicAC ? w.counts.CycleBC_ID_AXY : w.counts.CycleBC_ID_BXY) = id;
}

void cousCreateInclinedCyclic(CousCyclicWork& w) {
  CoDiag& d = w.d;
  CousGrid& g = w.grid;
  CousInclined& in = w.in;
  static constexpr std::string_view kStage = "Создание наклонных ПГУ";
  coReportStage(d, kStage, CoStageLine::Start);
  std::array<std::int32_t, 4> count{};
  // Taken before pairing, because these numbers later decide whether a corner object has been used
  // up.
  for (std::size_t k = 0; k < 4; ++k) count[k] = corner(w, kCorners[k]).NoFaces;
  static constexpr const char* kLabels[4] = {
      " No faces TRI_A......................= ", " No faces TRI_B......................= ",
      " No faces TRI_C......................= ", " No faces TRI_D......................= "};
  for (std::size_t k = 0; k < 4; ++k) coPrintLine(d, countline(kLabels[k], count[k]));
  const std::int32_t most = *std::max_element(count.begin(), count.end());
  try {
    // Room for the largest corner serves both pairings, since clearing a list keeps its capacity.
    // Lack of memory is therefore reported here, before any face has been changed.
    in.facesid_a.reserve(static_cast<std::size_t>(most));
    in.facesid_c.reserve(static_cast<std::size_t>(most));
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " FacesID_A");
  }
  const std::int32_t nAC = cousPairCyclicFaces(w, 1);
  const std::int32_t nBD = cousPairCyclicFaces(w, 0);
  coPrintLine(d, vectorline(" VEC_MIN(a->c)......................= ", in.VEC_MIN_AC));
  coPrintLine(d, vectorline(" VEC_MAX(a->c)......................= ", in.VEC_MAX_AC));
  coPrintLine(d, vectorline(" VEC_MIN(b->d)......................= ", in.VEC_MIN_BD));
  coPrintLine(d, vectorline(" VEC_MAX(b->d)......................= ", in.VEC_MAX_BD));
  const auto mean = [](const std::array<float, 3>& lo, const std::array<float, 3>& hi) {
    // This is the midpoint between the smallest and largest shift, not an average over the pairs:
    // 1.86 and 1.87 give 1.865. Z is set to 0 because the shift lies in the XY plane. Without any
    // pair the starting limits 1e20 and -1e20 cancel to 0.
    return std::array<float, 3>{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0};
  };
  const std::array<float, 3> ac = mean(in.VEC_MIN_AC, in.VEC_MAX_AC);
  const std::array<float, 3> bd = mean(in.VEC_MIN_BD, in.VEC_MAX_BD);
  std::copy(ac.begin(), ac.end(), w.counts.VecAC);
  std::copy(bd.begin(), bd.end(), w.counts.VecBD);
  coPrintLine(d, vectorline(" VEC_AC.............................= ", ac));
  coPrintLine(d, vectorline(" VEC_BD.............................= ", bd));
  // the partner faces leave the grid; no face number is kept across this step
  std::erase_if(g.UNFaces, [](const UNFace& u) { return u.Cell1 == 0 && u.Cell2 == 0; });
  // Each pair turns two boundary faces into one inner face and drops one face. With 100 faces (40
  // boundary, 55 inner, 5 FS) and 6 pairs this leaves 94: 28 boundary, 61 inner and 5 FS.
  g.NoFaces -= nAC + nBD;
  g.NoBFaces -= 2 * (nAC + nBD);
  g.NoIFaces += nAC + nBD;
  coPrintLine(d, countline(" Новое число  Faces.................= ", g.NoFaces));
  coPrintLine(d, countline(" Новое число граничных Faces........= ", g.NoBFaces));
  coPrintLine(d, countline(" Новое число Внутренних Faces.......= ", g.NoIFaces + g.NoFSFaces));
  coPrintLine(d, countline(" Из них обычных Faces...............= ", g.NoIFaces));
  coPrintLine(d, countline(" Из них FS Faces....................= ", g.NoFSFaces));
  const std::int32_t joined[4] = {nAC, nBD, nAC, nBD};
  for (const std::size_t k : {0u, 2u, 1u, 3u}) {
    // A corner with 12 faces and 12 pairs is deleted; with 10 pairs it is recounted and keeps 2. A
    // corner that had no faces is deleted too, as 0 equals 0. Both calls look the object up by
    // name, so the positions moved by a deletion do no harm.
    if (joined[k] == count[k])
      cousDeleteObject(d, w.o, kCorners[k]);
    else
      cousRecountObjectFaces(g, w.o, kCorners[k], d.tools.os);
  }
  cousAddInclinedCyclicObject(w, "CYCLE_BS_AXY", kMarkCyclicAC);
  cousAddInclinedCyclicObject(w, "CYCLE_BS_BXY", kMarkCyclicBD);
  // Swapping with an empty vector releases the memory, which clearing the list would keep.
  std::vector<std::int32_t>().swap(in.facesid_a);
  std::vector<std::int32_t>().swap(in.facesid_c);
  coReportStage(d, kStage, CoStageLine::End);
}

}  // namespace co
