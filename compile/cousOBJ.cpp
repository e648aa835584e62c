/*
 * Turns the patches and the marks they left on cells and faces into the object table. One tally of
 * the marks is taken first, then each patch adds the objects its type calls for, or a warning
 * where it has no members. Cyclic objects follow, and sub-patches come last, because they look up
 * a parent already in the table and take faces away from it by changing their marks. An object
 * does not list its members: USType tells how to find them and ObjID, or the index box, tells
 * which they are.
 */
#include "compile/cousOBJ.h"

#include <algorithm>
#include <utility>

#include "compile/coSpeDat.h"
#include "compile/costObj.h"
#include "compile/cousCycBC.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// The face bits by which patches' faces are counted, and their slot in a tally.
constexpr int kTallyBits[4] = {kBitBoundary, kBitPorous, kBitFlowSolid, kBitSolidPair};

struct Tally {
  std::int32_t count = 0;
  float sum = 0;  // volume or area, summed in cell or face order
};

// The members of every patch mark, counted in one pass over the cells and one over the faces:
// cells by ObjVOL, faces by ObjFace and each of the four bits.
struct Tallies {
  // Indexed by the patch number itself, so entry 0 stays unused.
  std::vector<Tally> cells;
  std::vector<std::array<Tally, 4>> faces;

  // The bit must be one of kTallyBits; with another one the search ends past the table and the
  // index would be 4, outside the array.
  const Tally& facesof(int p, int bit) const {
    const auto at = std::find(std::begin(kTallyBits), std::end(kTallyBits), bit);
    return faces[static_cast<std::size_t>(p)][static_cast<std::size_t>(at - kTallyBits)];
  }
};

Tallies tally(const CousGrid& g, int npatch, bool cyl) {
  Tallies t;
  const std::size_t n = static_cast<std::size_t>(npatch) + 1;
  t.cells.assign(n, {});
  t.faces.assign(n, {});
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const int k = g.cell(c).ObjVOL;
    // A mark outside 1..npatch belongs to no patch and would index outside the tallies.
    if (k < 1 || k > npatch) continue;
    Tally& s = t.cells[static_cast<std::size_t>(k)];
    ++s.count;
    s.sum += cousCellVolume(g, c, cyl);
  }
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    const int k = u.ObjFace;
    if (k < 1 || k > npatch) continue;
    float area = -1;  // taken once, for the first bit the face has
    for (std::size_t j = 0; j < 4; ++j) {
      // The shift binds tighter than the &, so this tests a single bit. A face with two of the
      // bits counts in both slots, with its full area in each.
      if ((u.FaceFlags & 1u << kTallyBits[j]) == 0) continue;
      if (area < 0) area = cousFaceArea(g, f, cyl);
      Tally& s = t.faces[static_cast<std::size_t>(k)][j];
      ++s.count;
      s.sum += area;
    }
  }
  return t;
}

bool startswith(std::string_view s, std::string_view prefix, ft::OsRule os) {
  return s.size() >= prefix.size() && ft::comparestr(s.substr(0, prefix.size()), prefix, os);
}

// What the patches' objects are made with.
struct Maker {
  CousObjWork& w;
  const Tallies& t;
  // Counted from 1 and advanced by the loop in cousSetCellObjects; pt() and the makers below
  // follow it.
  int pnum = 0;  // the patch
  const CoPatch& pt() const { return w.p.table[static_cast<std::size_t>(pnum - 1)]; }

  // The object of the patch's cells or of its faces with the bit (cells: bit -1) by its mark;
  // the warning instead when it has none. Returns its number or 0.
  int bymark(std::string_view name, std::int32_t type, bool wall, std::int32_t code, int bit,
             std::string_view kind) {
    const Tally& s = bit < 0 ? t.cells[static_cast<std::size_t>(pnum)] : t.facesof(pnum, bit);
    if (s.count == 0) {
      cousNoItemsWarning(w.d, kind, name);
      return 0;
    }
    // The object number counts from 1. The reference taken next holds only until another object is
    // added, since the list may then move.
    const int k = cousAddObject(w.o, w.d, name, type, pnum, wall);
    CoObject& ob = w.o.list[static_cast<std::size_t>(k - 1)];
    ob.TypeCode = code;
    if (bit < 0) {
      ob.VolTrue = pt().Volume;
      ob.VolGrid = s.sum;
      ob.NoCells = s.count;
      ob.USType = kUSCellsByMark;
    } else {
      ob.AreaTrue = pt().Area;
      ob.AreaGrid = s.sum;
      ob.NoFaces = s.count;
      ob.USType = kUSFacesByMark;
    }
    // Cells and faces carry the patch number as their mark, so it serves as the id. The FS_ and
    // SF_ objects of a patch therefore share one id and name the same faces.
    ob.ObjID = pnum;
    return k;
  }

  std::string prefixed(std::string_view prefix) const { return costObjectName(prefix, pt().Name); }

  void volume(std::string_view kind) {
    bymark(pt().Name, cf::kObjVolume, false, pt().TypeCode, -1, kind);
  }

  // The flow/structure interface, seen from the flow and, with sf, from the structure.
  void interface(std::string_view kind, bool sf) {
    // The SF_ object is tried only when the FS_ object was made. Both count the same faces, so an
    // empty interface gives one warning and not two.
    if (bymark(prefixed("FS_"), cf::kObjFSFace, true, coPatchTypeCode(1, 1), kBitFlowSolid, kind) !=
            0 &&
        sf)
      bymark(prefixed("SF_"), cf::kObjSFFace, true, coPatchTypeCode(1, 2), kBitFlowSolid, kind);
  }

  void boundary(std::string_view kind, bool wall) {
    bymark(prefixed("BS_"), cf::kObjBS, wall, coPatchTypeCode(2, pt().IsWallBS ? 2 : 1),
           kBitBoundary, kind);
  }

  // The patch's one object under its own name and type code, of n members (none: the warning
  // instead, and no object).
  CoObject* own(std::string_view kind, std::int32_t type, std::int32_t n, std::int32_t ustype,
                std::int32_t id) {
    // The meaning of id depends on ustype: 0 for a cell box, the cell number for a single cell,
    // the signed axis for a face box. The returned pointer holds until the next object is added.
    if (n == 0) {
      cousNoItemsWarning(w.d, kind, pt().Name);
      return nullptr;
    }
    const int k = cousAddObject(w.o, w.d, pt().Name, type, pnum, false);
    CoObject& ob = w.o.list[static_cast<std::size_t>(k - 1)];
    ob.TypeCode = pt().TypeCode;
    ob.USType = ustype;
    ob.ObjID = id;
    return &ob;
  }

  // The index box into the six fields from PatchID on.
  void setbox(CoObject& ob) const {
    const CoPatch& r = pt();
    ob.ixF = r.I1;
    ob.ixL = r.I2;
    ob.iyF = r.J1;
    ob.iyL = r.J2;
    ob.izF = r.K1;
    ob.izL = r.K2;
  }
};

}  // namespace

void cousNoItemsWarning(CoDiag& d, std::string_view kind, std::string_view name) {
  coReportError(
      d,
      coJoin({coMsg(d, 103), " Patch(", kind, ") \"", ft::trimr(coCut(name, kPatchNameLen)), "\""}),
      CoSeverity::Warning);
}

std::string cousObjectTypeName(const CoObjects& o, int n) {
  // Object numbers start at 1; at() throws for 0 or a number past the end.
  return costObjKindText(o.list.at(static_cast<std::size_t>(n - 1)));
}

std::int32_t cousNextObjectID(const CoObjects& o) {
  // Only objects found by mark count, as the ObjID of the others may be a cell number, which could
  // push the new id beyond the 16 bits of a face mark. With marks 2 and 5 and a point object in
  // cell 40000 the result is 6; with no marked object it is 1.
  std::int32_t top = 0;
  for (const CoObject& ob : o.list)
    if (ob.USType == kUSCellsByMark || ob.USType == kUSFacesByMark) top = std::max(top, ob.ObjID);
  return top + 1;
}

void cousSetCellObjects(CousObjWork& w) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  const bool cyl = w.m.cylindrical();
  w.o.list.clear();
  w.o.byname.clear();
  std::vector<CousSubPatch> SubPatch;
  const int npatch = static_cast<int>(w.p.table.size());
  // Taken before any face changes its mark, so each patch is counted with all the faces it was
  // given.
  const Tallies t = tally(w.grid, npatch, cyl);
  // Without flow or solid materials the matching interface objects are skipped silently, not
  // reported as empty.
  const bool flow = !w.names.fmat.empty(), solid = !w.names.smat.empty();
  Maker mk{w, t};
  for (mk.pnum = 1; mk.pnum <= npatch; ++mk.pnum) {
    const CoPatch& r = mk.pt();
    switch (r.Type) {
      case CoPatchType::BlockWall:
      case CoPatchType::Block:
      case CoPatchType::BSWall:
      case CoPatchType::BS: {
        // All four types give one boundary object; this flag only chooses the word in the warning.
        const bool block = r.Type == CoPatchType::BlockWall || r.Type == CoPatchType::Block;
        const bool wall = r.Type == CoPatchType::BlockWall || r.Type == CoPatchType::BSWall;
        mk.bymark(r.Name, cf::kObjBS, wall, r.TypeCode, kBitBoundary, block ? "Block" : "BS");
        break;
      }
      case CoPatchType::Struct:
        mk.volume("Struct_vol");
        if (flow) mk.interface("Struct_FS", r.IsCreateSF);
        mk.boundary("Struct_BS", false);
        if (r.IsCreateSS)
          mk.bymark(mk.prefixed("SS_"), cf::kObjSSFace, false, coPatchTypeCode(1, 3), kBitSolidPair,
                    "Struct_SS");
        break;
      case CoPatchType::Flow:
        mk.volume("Flow_vol");
        if (w.p.domain == CoDomainKind::Block) mk.boundary("Flow_BS", r.IsWallBS);
        if (solid) mk.interface("Flow_FS", r.IsCreateSF);
        break;
      case CoPatchType::Porous:
        mk.volume("Porous_vol");
        mk.bymark(mk.prefixed("PF_"), cf::kObjSurface, false, coPatchTypeCode(1, 5), kBitPorous,
                  "Porous_PF");
        if (solid) mk.interface("Flow_FS", false);
        break;
      case CoPatchType::Volume: {
        const std::string name = ft::trimr(r.Name);
        CousSubPatch s;
        // A SUBPATCH item makes the volume a selection of its parent's faces and not an object of
        // cells. It is only collected here, because the parent may stand later in the patch table.
        if (coGetCharSpeDat(w.spe, "SUBPATCH." + name, s.parent, kPatchNameLen, os)) {
          s.name = coCut(r.Name, kPatchNameLen);
          s.lo = {r.XF, r.YF, r.ZF};
          s.hi = {r.XL, r.YL, r.ZL};
          bool wall = false;
          // 2 means wall and 1 no wall. Without the item the field keeps its initial value, and -1
          // later means that the parent's setting applies.
          if (coGetLogSpeDat(w.spe, "SUBPATCH." + name + ".IsWALL", wall, os))
            s.wall = wall ? 2 : 1;
          s.rotated = r.Shape == CoPatchShape::RotCub ? mk.pnum : 0;
          SubPatch.push_back(std::move(s));
          break;
        }
        // A volume object is stored as a box of fine indices along the grid axes, which cannot
        // describe a rotated box.
        if (r.Shape == CoPatchShape::RotCub) coReportError(d, coMsg(d, 187) + " RotPatch");
        float vol = 0;
        std::int32_t n = 0;
        cousBoxVolume(w.grid, w.b, {r.I1, r.J1, r.K1}, {r.I2, r.J2, r.K2}, cyl, vol, n);
        if (CoObject* ob = mk.own("Volume", cf::kObjVolume, n, kUSCellBox, 0)) {
          mk.setbox(*ob);
          ob->VolTrue = r.Volume;
          ob->VolGrid = vol;
          ob->NoCells = n;
        }
        break;
      }
      case CoPatchType::Point: {
        const std::int32_t c = cousCellAtPoint(w.grid, w.b, r.XF, r.YF, r.ZF);
        // Cell 0 means that no cell was found; it becomes a member count of 0, which gives the
        // warning.
        if (CoObject* ob = mk.own("Point", cf::kObjPoint, c == 0 ? 0 : 1, kUSOneCell, c))
          ob->NoCells = 1;
        break;
      }
      case CoPatchType::Surface: {
        float area = 0;
        std::int32_t n = 0;
        cousBoxFaceArea(w.grid, w.b, {r.I1, r.J1, r.K1}, {r.I2, r.J2, r.K2}, r.Axis, cyl, area, n);
        if (CoObject* ob = mk.own("Surface", cf::kObjSurface, n, kUSFaceBox, r.Axis)) {
          mk.setbox(*ob);
          ob->AreaTrue = r.Area;
          ob->AreaGrid = area;
          ob->NoFaces = n;
        }
        break;
      }
    }
  }
  if (w.m.iscyclebcx || w.m.iscyclebcy || w.m.iscyclebcz) cousSetCyclicObjects(w);
  cousSetSubPatchObjects(w, SubPatch);
}

std::int32_t cousFacesInBox(CousGrid& grid, bool cyl, bool move, std::int32_t newmark,
                            const CousFaceSelection& sel, float& area) {
  // Summed in double so that many small areas are not lost to rounding, then returned as float.
  double sum = 0;
  std::int32_t n = 0;
  const CoPatch* r = sel.rotated;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    UNFace& u = grid.face(f);
    if (u.ObjFace != sel.mark || (u.FaceFlags & 1u << sel.bit) == 0) continue;
    ft::Vec3 c, normal;
    const float a = cousFaceCentre(grid, f, cyl, c, normal);
    // The centre is brought into the patch's own frame, where the box runs from 0 to twice Half on
    // each axis.
    if (r != nullptr)
      c = ft::rotatepoint(c.data(), r->Origin.data(), r->Half.data(), r->Rot.data());
    bool inside = true;
    // The centre alone decides, so a face is taken whole or not at all. Both bounds are inclusive:
    // a centre at 1.0 fits a box 0..1 and a box 1..2, but once the first has moved the face, its
    // mark no longer matches for the second.
    for (std::size_t k = 0; k < 3; ++k) inside = inside && sel.lo[k] <= c[k] && c[k] <= sel.hi[k];
    if (!inside) continue;
    ++n;
    sum += a;
    // The mark has 16 bits, so newmark must not exceed 32767.
    if (move) u.ObjFace = static_cast<std::int16_t>(newmark);
  }
  area = static_cast<float>(sum);
  return n;
}

void cousSetSubPatchObjects(CousObjWork& w, const std::vector<CousSubPatch>& SubPatch) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  const bool cyl = w.m.cylindrical();
  const auto object = [&](int k) -> CoObject& { return w.o.list[static_cast<std::size_t>(k - 1)]; };
  // Sub-patches are handled in patch order, and each one sees only the faces that earlier ones
  // left to the parent.
  for (const CousSubPatch& s : SubPatch) {
    // the parent, by its name or with one of the prefixes
    const std::string P = ft::trimr(s.parent);
    int bit = startswith(P, "FS_", os) || startswith(P, "SF_", os) ? kBitFlowSolid : kBitBoundary;
    int parent = coFindObject(w.o, P, os);
    std::string tried = P;
    static constexpr std::pair<std::string_view, int> kPrefixes[] = {
        {"BS_", kBitBoundary}, {"FS_", kBitFlowSolid}, {"SF_", kBitFlowSolid}};
    // A parent given as Rod is tried as it stands, then as BS_Rod, FS_Rod and SF_Rod. The first
    // match wins and sets the bit that selects its faces.
    for (const auto& [prefix, b] : kPrefixes) {
      if (parent != 0) break;
      tried = costObjectName(prefix, P);
      parent = coFindObject(w.o, tried, os);
      bit = b;
    }
    if (parent == 0) {
      coReportError(d, coMsg(d, 172) + ft::trimr(tried) + "\"", CoSeverity::Warning);
      continue;
    }
    const CoObject par = object(parent);  // a copy: the table grows below
    // Only boundary and interface objects own faces that can be split off this way.
    if (par.Kind != cf::kObjBS && par.Kind != cf::kObjFSFace && par.Kind != cf::kObjSFFace) {
      coReportError(d, coMsg(d, 173), CoSeverity::Warning);
      continue;
    }
    CousFaceSelection sel{par.ObjID, bit, s.lo, s.hi, nullptr};
    if (s.rotated != 0) {
      sel.rotated = &w.p.table[static_cast<std::size_t>(s.rotated - 1)];
      sel.lo = {0, 0, 0};
      // With Half = 0.5 the box runs from 0 to 1 in the rotated frame.
      for (std::size_t k = 0; k < 3; ++k) sel.hi[k] = 2 * sel.rotated->Half[k];
    }
    float area = 0;
    // This first pass only counts, so an empty selection leaves both the marks and the table
    // untouched.
    const std::int32_t n = cousFacesInBox(w.grid, cyl, false, 0, sel, area);
    if (n == 0) {
      coReportError(d, coJoin({coMsg(d, 103), " \"", coPad(s.name, kPatchNameLen), "\""}),
                    CoSeverity::Warning);
      continue;
    }
    const std::int32_t id = cousNextObjectID(w.o);
    bool wall = par.IsWall;
    std::int32_t code = par.TypeCode;
    // Only a boundary parent lets the sub-patch choose wall or no wall; under an interface parent
    // it keeps the parent's wall flag and type code.
    if (par.Kind == cf::kObjBS && s.wall != -1) {
      wall = s.wall == 2;
      code = coPatchTypeCode(1, wall ? 8 : 7);
    }
    CoObject& ob = object(cousAddObject(w.o, d, s.name, par.Kind, id, wall));
    ob.TypeCode = code;
    ob.NoFaces = n;
    ob.AreaTrue = par.AreaTrue;
    ob.AreaGrid = area;
    ob.ObjID = id;
    ob.USType = par.USType;
    // The same selection again, now giving the n counted faces their new mark. It must come before
    // the recount of the parent below.
    cousFacesInBox(w.grid, cyl, true, id, sel, area);
    // The parent, and the twin that names the same faces from the other side, keep the count
    // and the area of the faces left to them.
    int twin = 0;
    const std::string pname = ft::trimr(par.Name);
    if (startswith(pname, "FS_", os) || startswith(pname, "SF_", os)) {
      const std::string other = std::string(startswith(pname, "FS_", os) ? "SF_" : "FS_");
      twin = coFindObject(w.o, other + pname.substr(3), os);
      // FS_Rod looks for SF_Rod and the reverse. An object that merely has the fitting name but
      // another mark or USType is no twin and keeps its numbers.
      if (twin != 0 && (object(twin).ObjID != par.ObjID || object(twin).USType != par.USType))
        twin = 0;
    }
    float left = 0;
    std::int32_t kept = 0;
    // Counted afresh from the grid after the move: of 100 faces with 30 moved, parent and twin
    // both show 70.
    cousObjectFaceArea(w.grid, par.ObjID, bit, cyl, left, kept);
    for (const int k : {parent, twin}) {
      if (k == 0) continue;
      object(k).NoFaces = kept;
      object(k).AreaGrid = left;
    }
  }
}

void cousPrintObjects(CoDiag& d, const CoObjects& o) {
  if (!coIsOpen(d, kSlotListing)) return;
  static const ft::FFormat kMembers("(i3,1x,a,1x,a,1x,a,2(1x,i10),i5)");
  coPrintTitle(d, coMsg(d, 97));
  coObjectListHeading(d, 188, "#   Name             Type     USType   NoCells    NoFaces   ObjID");
  coListObjectRows(d, o, kMembers, [](const CoObject& ob, std::vector<ft::FArg>& args) {
    // These values must follow the order of the last fields of kMembers: one text, two counts of
    // width 10 and the id.
    args.insert(args.end(),
                {std::string_view(ob.NoFaces != 0 ? "Faces" : "Cells"), std::int64_t{ob.NoCells},
                 std::int64_t{ob.NoFaces}, std::int64_t{ob.ObjID}});
  });
  coListObjectSizes(d, o);
}

}  // namespace co
