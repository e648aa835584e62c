/*
 * Turns the bottom stretch of the domain into a zone whose outflow is fed back to its own floor,
 * by rewiring faces that already exist instead of adding any. The set-up first gathers the inlet
 * faces and pairs them with the faces of the plane above and only then changes the grid, so a
 * failed pairing leaves no face half rewired. It keeps the cells on both sides of the plane in
 * CousPIG in the numbering of that moment. The output call must come after the cells were
 * renumbered, because it translates those lists and searches the reordered grid for the pressure
 * reference.
 */
#include "compile/cousPIZ.h"

#include <array>
#include <cmath>
#include <new>
#include <string>

#include "casefile/kpig.h"
#include "compile/coKid.h"
#include "compile/coSpeDat.h"
#include "compile/cousCycBC.h"
#include "compile/cousOBJ.h"
#include "compile/cousStage.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr int kMsgMissing = 1;
constexpr int kMsgBadValue = 72;
constexpr int kMsgCannotWrite = 76;
constexpr int kMsgNoItems = 103;
constexpr int kMsgNotFound = 172;
constexpr int kMsgUnsuitable = 173;
constexpr int kMsgInletFaces = 174;
constexpr int kMsgPlaneFaces = 175;
constexpr std::int32_t kVolumeTypeCode = 119;  // coPatchTypeCode(1, 4): a Volume patch
constexpr std::string_view kStage = "Periodic Inlet Generator model";

// The zone's work lists (faceid_piz, cellid_pbz, tempfaceid_in, faceid_in; the two cell lists
// are the model's).
struct Lists {
  std::vector<std::int32_t> faceid_piz, cellid_pbz, tempfaceid_in, faceid_in;
};

// Releases every list of the set-up, then the error.
[[noreturn]] void fail(CoDiag& d, CousPIG& pig, Lists& l, const std::string& text) {
  l = Lists{};
  std::vector<std::int32_t>().swap(pig.cellposid_in);
  std::vector<std::int32_t>().swap(pig.cellnegid_in);
  coReportError(d, text);
  coStop(d);  // not reached: the error has stopped the compile
}

}  // namespace

std::int32_t cousPIGLayer(const CousBaseGrid& b, float z, float& top) {
  // a grid refined along Z fills the level-0 entries at the first fine index of each base cell
  const std::int32_t stride = b.DZLev[0] + 1;
  for (std::int32_t i = 1; i <= b.NZb; ++i) {
    // With DZLev[0] = 3 the stride is 4, so base layers 1, 2 and 3 are read at fine indices 1, 5
    // and 9.
    const int k = 1 + (i - 1) * stride;
    const float f = b.azf(k, 0), l = b.azl(k, 0);
    const float w = 0.01f * (l - f);
    // Neighbouring layers overlap by this 1 % margin and the scan goes upward, so a z near a
    // shared plane goes to the layer below it: with layers 0..1 and 1..2, z = 1.005 passes the
    // limit 1.01 and yields top 1.
    if (f - w < z && z <= l + w) {
      top = l;
      return i;
    }
  }
  top = z;
  return 0;
}

void cousReadPIG(CousPIGWork& w) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  CousGrid& g = w.grid;
  CousPIG& pig = w.pig;
  pig.IsPIG = false;  // 1
  std::string inlet;
  if (!coGetCharSpeDat(w.spe, "PIG.INLET", inlet, kPatchNameLen, os)) return;
  const std::string named = ": PIG.Inlet= \"" + ft::trimr(inlet) + "\"";
  const int k = coFindObject(w.o, inlet, os);  // 2
  if (k == 0) coReportError(d, coMsg(d, kMsgNotFound) + named);
  // Object numbers count from 1 with 0 for not found; the index is valid only because an error
  // report does not return.
  const CoObject& ob = w.o.list[static_cast<std::size_t>(k - 1)];
  if (ob.Kind != cf::kObjBS) coReportError(d, coMsg(d, kMsgUnsuitable) + named);  // 3
  const std::int32_t L = ob.ObjID;                                                // 4
  pig.NoPIGFaces = ob.NoFaces;
  float size = 0;  // 5
  if (!coGetRealSpeDat(w.spe, "PIG.Size", size, os))
    coReportError(d, coMsg(d, kMsgMissing) + " PIZ.Size");
  if (size > 0.99f * w.dom.SizeZ) coReportError(d, coMsg(d, kMsgBadValue) + " PIG.Size > DomZ");
  pig.SizePIG = size;
  coReportStage(d, kStage, CoStageLine::Start);  // 6
  const std::size_t M = static_cast<std::size_t>(pig.NoPIGFaces);
  Lists l;  // 7
  try {
    // Filled by push_back, never beyond M entries, so these lists do not reallocate outside this
    // try block; the lists below are written by inlet index and need their full size at once.
    for (std::vector<std::int32_t>* v : {&l.faceid_piz, &l.cellid_pbz, &l.tempfaceid_in})
      v->reserve(M);
    l.faceid_in.assign(M, 0);
    pig.cellposid_in.assign(M, 0);
    pig.cellnegid_in.assign(M, 0);
  } catch (const std::bad_alloc&) {
    fail(d, pig, l, coMsg(d, kMsgInletFaces) + " PIG-list");
  }

  // 8: the inlet faces lie at z = 0, their cell above them
  const int top = w.keys.MaxLevel;
  const float dz1 = w.b.adz(1, top);
  const std::string inletfault = coMsg(d, kMsgInletFaces) + named;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if (u.ObjFace != L) continue;
    // Cell1 = 0 says that no cell lies below the face; the size test refuses face M + 1 before it
    // is stored.
    if (u.Cell1 != 0 || l.faceid_piz.size() == M) fail(d, pig, l, inletfault);
    l.faceid_piz.push_back(f);
    l.cellid_pbz.push_back(u.Cell2);
    ft::Vec3 c, n;
    cousFaceCentre(g, f, w.cyl, c, n);
    if (n[2] < 0 || std::abs(c[2]) > 0.01f * dz1) fail(d, pig, l, inletfault);
  }
  if (l.faceid_piz.size() != M) fail(d, pig, l, inletfault);

  // z is passed by value, so the same field can serve as input and as result; everything below
  // uses this moved length, not the given one.
  pig.IZlastPIG = cousPIGLayer(w.b, pig.SizePIG, pig.SizePIG);  // 9
  const float S = pig.SizePIG;

  // 10: the inner Z faces in the plane z = SizePIG; a face normal to Z whose normal points
  // down (a flow/solid face turned toward its flow cell below) is as good as one pointing up
  const auto planefault = [&](const std::string& text) {
    fail(d, pig, l, coMsg(d, kMsgPlaneFaces) + " {" + text + "}");
  };
  // Counts past M while the list stops there, so too many plane faces are noticed as surely as too
  // few.
  std::size_t planes = 0;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    if ((g.face(f).FaceFlags & kFaceInnerZ) == 0) continue;
    ft::Vec3 c, n;
    cousFaceCentre(g, f, w.cyl, c, n);
    // The tolerance is about 0.1 % of the length: with S = 2 a face centre within about 0.002 of
    // the plane belongs to it.
    if (std::abs(c[2] - S) < 0.0005f * (S + c[2])) {
      ++planes;
      if (l.tempfaceid_in.size() < M) l.tempfaceid_in.push_back(f);
    }
    if (std::abs(n[2]) < 0.999f) planefault("Z-Normal TempFace");
  }
  if (planes != M) planefault("NoTempFace /= NoPigFace");

  // 11: each inlet face finds the plane face above it
  const float dx1 = w.b.adx(1, top), dy1 = w.b.ady(1, top);
  // One percent of the mean width and of the area of the first finest cell: with dx1 = dy1 = 0.1
  // the centres must agree within 0.001 and the areas within 0.0001.
  const float t = 0.005f * (dx1 + dy1), a = 0.01f * dx1 * dy1;
  for (std::size_t i = 0; i < M; ++i) {
    ft::Vec3 c, n;
    const float A = cousFaceCentre(g, l.faceid_piz[i], w.cyl, c, n);
    auto found = l.tempfaceid_in.end();
    for (auto it = l.tempfaceid_in.begin(); it != l.tempfaceid_in.end(); ++it) {
      ft::Vec3 c2, n2;
      const float A2 = cousFaceCentre(g, *it, w.cyl, c2, n2);
      if (std::abs(c2[0] - c[0]) < t && std::abs(c2[1] - c[1]) < t && std::abs(A2 - A) < a) {
        found = it;
        break;
      }
    }
    if (found == l.tempfaceid_in.end()) planefault("FindFaceIN,iPIG=" + std::to_string(i + 1));
    const std::int32_t f = *found;
    // A plane face leaves the list once taken, so no two inlet faces share it; with equal counts
    // none is left over.
    l.tempfaceid_in.erase(found);
    l.faceid_in[i] = f;
    // Both cells must be saved here, since step 12 clears Cell1 and step 13 needs it for the inlet
    // face.
    pig.cellposid_in[i] = g.face(f).Cell2;
    pig.cellnegid_in[i] = g.face(f).Cell1;
  }

  // 12: the plane faces become the inlet's, their flow cell on the high side
  const std::uint16_t F = g.face(l.faceid_piz[0]).FaceFlags;
  for (const std::int32_t f : l.faceid_in) {
    UNFace& u = g.face(f);
    u.FaceFlags = F;
    u.Cell1 = 0;
    u.ObjFace = static_cast<std::int16_t>(L);
  }
  // 13: the inlet faces join the zone's top cells to its bottom cells
  const std::int32_t id = cousNextObjectID(w.o);
  double area = 0;
  for (std::size_t i = 0; i < M; ++i) {
    UNFace& u = g.face(l.faceid_piz[i]);
    u.FaceFlags = kFaceInnerZ;
    u.ObjFace = static_cast<std::int16_t>(id);
    u.Cell1 = pig.cellnegid_in[i];
    area += cousFaceArea(g, l.faceid_piz[i], w.cyl);
  }
  cousAddCyclicObject(w.o, d, "CYCLE_BS_Z", id, pig.NoPIGFaces, static_cast<float>(area));
  w.counts.CycleBC_ID_Z = id;

  // 14: the zone's cells
  std::array<std::int32_t, 3> lo{}, hi{};
  cousCoordToIndex(w.b, 0, w.dom.Xbeg, w.dom.Xbeg + w.dom.SizeX, lo[0], hi[0]);
  cousCoordToIndex(w.b, 1, w.dom.Ybeg, w.dom.Ybeg + w.dom.SizeY, lo[1], hi[1]);
  cousCoordToIndex(w.b, 2, 0, S, lo[2], hi[2]);
  float volume = 0;
  std::int32_t cells = 0;
  cousBoxVolume(g, w.b, lo, hi, w.cyl, volume, cells);
  if (cells == 0) {
    coReportError(d, coMsg(d, kMsgNoItems) + " \"PIG_VOLUME\"", CoSeverity::Warning);
  } else {
    CoObject& z = w.o.list[static_cast<std::size_t>(
        cousAddObject(w.o, d, "PIG_VOLUME", cf::kObjVolume, 0, false) - 1)];
    z.TypeCode = kVolumeTypeCode;
    z.USType = kUSCellBox;
    z.ixF = lo[0];
    z.ixL = hi[0];
    z.iyF = lo[1];
    z.iyL = hi[1];
    z.izF = lo[2];
    z.izL = hi[2];
    z.ObjID = 0;
    z.NoCells = cells;
    z.VolTrue = volume;
    z.VolGrid = volume;
  }
  // Set last, also for a zone without cells, whose warning lets the compile go on.
  pig.IsPIG = true;
  coReportStage(d, kStage, CoStageLine::End);
  coPrintTitle(d, "PIG parameters");
  coPrintItem(d, "SizePIG(true)", coRealToStr(S));
  coPrintItem(d, "IZlastPIG", coIntToStr(pig.IZlastPIG));
  coPrintItem(d, "IZfirst(PIG_VOLUME)", coIntToStr(lo[2]));
  coPrintItem(d, "IZlast(PIG_VOLUME)", coIntToStr(hi[2]));
}

void cousWritePIG(CousPIGOutput& w) {
  CoDiag& d = w.d;
  CousState& s = w.us;
  CousPIG& pig = s.pig;
  const std::string name = w.prefix + ".kpig";
  if (!pig.IsPIG) {
    // the solver must not find the zone of an earlier compile
    coDropOutput(d, name);
    return;
  }
  // The translation is in place and must run once only.
  for (std::int32_t& c : pig.cellposid_in) c = cousNewCellID(s, c);
  for (std::int32_t& c : pig.cellnegid_in) c = cousNewCellID(s, c);
  // the pressure reference lies in the zone
  CoSolverSet& r = w.solver;
  const CousGrid& g = s.grid;
  std::int32_t c = cousCellAtPoint(g, s.base, r.xpfzero, r.ypfzero, r.zpfzero);
  ft::Vec3 centre;
  if (c == 0 || !(cousCellCentre(g, c, centre) < pig.SizePIG)) {
    r.xpfzero = 0.5f * w.dom.SizeX;
    r.ypfzero = 0.5f * w.dom.SizeY;
    r.zpfzero = 0.1f * s.base.adz(1, s.keys.MaxLevel);
    c = cousCellAtPoint(g, s.base, r.xpfzero, r.ypfzero, r.zpfzero);
  }
  r.idcvpfzero = c;
  const bool ok =
      coOpenBinUnit(d, kSlotOutput, name, true) &&
      cf::writeKpig(coUnit(d, kSlotOutput), pig.SizePIG, pig.cellnegid_in, pig.cellposid_in);
  // Closed whether or not the writing worked, and before the error report, which does not return.
  coCloseUnit(d, kSlotOutput);
  if (!ok) coReportError(d, coMsg(d, kMsgCannotWrite) + " .kpig");
  std::vector<std::int32_t>().swap(pig.cellnegid_in);
  std::vector<std::int32_t>().swap(pig.cellposid_in);
}

}  // namespace co
