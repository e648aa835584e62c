/*
 * Sets up the structured grid held by one process, from its ranges to its totals, together with
 * the work arrays of the equations solved on it, and releases both again. StkGridState carries the
 * result between steps: allocation fixes sizes and held ranges, the read fills axes, material
 * bytes and patch boxes, and the geometry step derives factors, flag words, volumes and areas. The
 * flag words must exist before volumes and totals, which test their empty bit. Faults are recorded
 * in the context rather than thrown. StkWorkArrays owns the coefficient storage, while the system
 * StkLES sees it through views that are switched per phase and emptied on release.
 */
#include "core/grid/stkGrid.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <tuple>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/grid/acGrid.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkAxis.h"
#include "core/grid/stkPRead.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgAlloc = 20;
// Shared by the plain size mismatch and by the detailed content faults, which reach it through
// gridfault.
constexpr int kMsgGridSize = 5;

// Runs the allocation; a failure records message 20 with the name and returns false.
template <class Op>
bool tryalloc(HcContext& c, std::string_view name, Op op) {
  // The callers enter a name in a registry after this returns true, so a failed group leaves no
  // entry. The operations build a new array and then assign it, or call assign on a vector, so
  // nothing is half registered when one throws.
  try {
    op();
  } catch (const std::exception&) {  // no memory, or more elements than a vector holds
    acCheckAlloc(c, 1, name);
    return false;
  }
  return true;
}

// The held range IDF..IDL of each direction gives the index bounds of the three-dimensional
// arrays. These are block indices, so a CV keeps the same (ix, iy, iz) on whichever process holds
// it.
std::array<std::int32_t, 3> heldlo(const StkGridState& s) {
  return {s.R[0].IDF, s.R[1].IDF, s.R[2].IDF};
}
std::array<std::int32_t, 3> heldhi(const StkGridState& s) {
  return {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL};
}

// Calls f(ix, iy, iz) over the box, iz outer, ix inner.
template <class F>
void forbox(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2, std::int32_t z1,
            std::int32_t z2, F f) {
  // The order matters to callers that walk a packed list beside the box: stkBuildMapCV takes the
  // per-CV flags of a patch one after another, with X running fastest.
  for (std::int32_t iz = z1; iz <= z2; ++iz)
    for (std::int32_t iy = y1; iy <= y2; ++iy)
      for (std::int32_t ix = x1; ix <= x2; ++ix) f(ix, iy, iz);
}

}  // namespace

void StkRegistry::drop(std::string_view n) {
  // Removes the first match, so a name that was added twice remains registered once. An unknown
  // name is ignored.
  const auto it = std::find(names.begin(), names.end(), n);
  if (it != names.end()) names.erase(it);
}
bool StkRegistry::has(std::string_view n) const {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// ---- ranges and allocation ------------------------------------------------------------------

void stkSetSerialRanges(HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  const std::array<std::int32_t, 3> N{m.NX, m.NY, m.NZ};
  const std::array<bool, 3> cyc{m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ};
  c.split.NoSD = {1, 1, 1};
  for (int d = 0; d < 3; ++d) c.split.range(d) = stkSplitRange(N[d], 1, 0, cyc[d], false, false);
  c.split.Shift = {0, 0, 0};
}

// Needs the ranges in c.split to be set beforehand. The sizes are copied first because s.N(d) and
// the later steps work from the state and not from the case.
void stkAllocGrid(HcContext& c, StkGridState& s) {
  const cf::KidMain& m = c.cas.Main;
  s.g.TypeMesh = m.TypeMesh;
  s.g.NX = m.NX;
  s.g.NY = m.NY;
  s.g.NZ = m.NZ;
  s.IsCycleBC = {m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ};
  s.NoFMat = m.NoFMat;
  s.NoSMat = m.NoSMat;
  s.NoFSModel = m.NoFSModel;
  for (int d = 0; d < 3; ++d) s.R[static_cast<std::size_t>(d)] = c.split.range(d);

  struct Axis {
    cf::Array1<float>*c, *face, *w, *p, *e;
    const char* name;
  };
  const Axis axes[3] = {{&s.g.x, &s.g.xface, &s.g.dx, &s.cxp, &s.cxe, "X()..."},
                        {&s.g.y, &s.g.yface, &s.g.dy, &s.cyp, &s.cyn, "Y()..."},
                        {&s.g.z, &s.g.zface, &s.g.dz, &s.czp, &s.czh, "Z()..."}};
  // The axis arrays span the whole direction 1..N on every process, unlike the three-dimensional
  // arrays below, which cover the held CVs. Faces, centres and widths can therefore be indexed
  // with block indices anywhere.
  for (int d = 0; d < 3; ++d) {
    const Axis& a = axes[d];
    const std::int32_t n = s.N(d);
    if (!tryalloc(c, a.name, [&] {
          for (cf::Array1<float>* arr : {a.c, a.face, a.w, a.p, a.e}) *arr = cf::Array1<float>(n);
        }))
      return;
    s.reg.add(a.name);
  }
  const auto lo = heldlo(s);
  const auto hi = heldhi(s);
  // Strides and offset that turn a block index into a position in a held array: ix + HeldSY*iy +
  // HeldSZ*iz + HeldBase, which is 0 at the lowest held CV. With bounds (1,1,1)..(4,3,2) the
  // strides are 4 and 12 and the base is -17, so CV (2,3,1) lies at 2 + 12 + 12 - 17 = 9. Widening
  // to ptrdiff_t comes before the subtraction so that the products are not formed in 32 bits.
  s.HeldSY = std::ptrdiff_t{hi[0]} - lo[0] + 1;
  s.HeldSZ = s.HeldSY * (std::ptrdiff_t{hi[1]} - lo[1] + 1);
  s.HeldBase = -(lo[0] + s.HeldSY * lo[1] + s.HeldSZ * lo[2]);
  if (!tryalloc(c, "Volume()...", [&] {
        for (cf::Array3<float>* a : {&s.volume, &s.areaw, &s.areas, &s.areal})
          *a = cf::Array3<float>(lo, hi);
      }))
    return;
  s.reg.add("Volume()...");

  // Process 0 holds the whole block, the others their held CVs.
  const bool whole = c.run.MyID == 0;
  // The bounds of the whole block start at 1 in each direction, so process 0 can read and check
  // the bytes of the full grid file. The registry name tells the two cases apart by its "(0)".
  const std::array<std::int32_t, 3> blo = whole ? std::array<std::int32_t, 3>{1, 1, 1} : lo;
  const std::array<std::int32_t, 3> bhi =
      whole ? std::array<std::int32_t, 3>{s.g.NX, s.g.NY, s.g.NZ} : hi;
  const std::pair<cf::Array3<std::int8_t>*, const char*> bytes[3] = {
      {&s.g.MatF, whole ? "MatF(0)" : "MatF"},
      {&s.g.MatS, whole ? "MatS(0)" : "MatS"},
      {&s.g.ModelFS, "ModelFS"}};
  for (const auto& [a, name] : bytes) {
    if (!tryalloc(c, name, [&] { *a = cf::Array3<std::int8_t>(blo, bhi); })) return;
    s.reg.add(name);
  }
  if (!tryalloc(c, "MapCV", [&] { s.mapcv = cf::Array3<std::int32_t>(lo, hi); })) return;
  s.reg.add("MapCV");

  // One line buffer serves all three directions, hence the longest of them plus one.
  const std::int32_t nline = std::max({s.g.NX, s.g.NY, s.g.NZ}) + 1;
  if (!tryalloc(c, "R4Buf", [&] {
        s.i1buf.assign(static_cast<std::size_t>(nline), 0);
        s.i2buf.assign(static_cast<std::size_t>(nline), 0);
        s.buf.r4buf.assign(static_cast<std::size_t>(nline), 0.0f);
      }))
    return;
  s.reg.add("R4Buf");
  s.IsLineX = s.g.NX > 1;

  const auto& sd = c.split.NoSD;
  s.IsBufXY = false;
  // A plane buffer is made when Z is the sole split direction, because then a complete X-Y plane
  // lies on one process.
  if (sd[0] == 1 && sd[1] == 1 && sd[2] > 1) {
    if (!tryalloc(c, "R4BufXY", [&] {
          s.buf.r4bufxy.assign(static_cast<std::size_t>(std::int64_t{s.g.NX} * s.g.NY), 0.0f);
        }))
      return;
    s.reg.add("R4BufXY");
    s.IsBufXY = true;
  }
  if (c.run.MyID == 0) {
    // The first factor is widened to 64 bits so that the whole product is computed in 64 bits.
    // Every direction contributes one more vertex than its count.
    const std::int64_t nv = std::int64_t{stkCalcCount(s.g.NX) + 1} * (stkCalcCount(s.g.NY) + 1) *
                            (stkCalcCount(s.g.NZ) + 1);
    const std::int64_t nc = std::int64_t{s.g.NX} * s.g.NY * s.g.NZ;
    if (!tryalloc(c, "sglVertex", [&] {
          s.sglvertex.assign(static_cast<std::size_t>(nv), 0);
          s.sglphi.assign(static_cast<std::size_t>(nc), 0.0f);
        }))
      return;
    s.reg.add("sglVertex");
  }
}

void stkFreeGrid(StkGridState& s) {
  // The X centres are the first array stkAllocGrid creates, so their being empty stands for a grid
  // that was not allocated. A grid whose allocation stopped later still passes this test and has
  // its finished part released.
  if (s.g.x.empty()) return;
  for (cf::Array1<float>* a :
       {&s.g.x, &s.g.xface, &s.g.dx, &s.cxp, &s.cxe, &s.g.y, &s.g.yface, &s.g.dy, &s.cyp, &s.cyn,
        &s.g.z, &s.g.zface, &s.g.dz, &s.czp, &s.czh})
    a->release();
  for (cf::Array3<float>* a : {&s.volume, &s.areaw, &s.areas, &s.areal}) a->release();
  for (cf::Array3<std::int8_t>* a : {&s.g.MatF, &s.g.MatS, &s.g.ModelFS}) a->release();
  s.mapcv.release();
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<std::int8_t>().swap(s.i1buf);
  std::vector<std::int16_t>().swap(s.i2buf);
  s.buf = StkResultBuffers{};
  s.IsBufXY = false;
  std::vector<std::int32_t>().swap(s.sglvertex);
  std::vector<float>().swap(s.sglphi);
  s.reg.names.clear();
}

// ---- geometry -----------------------------------------------------------------------------

void stkCalcInterpFactors1D(std::int32_t N, cf::Array1<float>& P, cf::Array1<float>& E, bool cyclic,
                            const cf::Array1<float>& c, const cf::Array1<float>& w) {
  // P = 1 and E = 0 remain in force for CV 1 when N is above 2, so the first inner face takes the
  // value of the boundary CV, and also for CV N, which has no CV above it.
  for (std::int32_t i = 1; i <= N; ++i) {
    P(i) = 1.0f;
    E(i) = 0.0f;
  }
  if (N == 1) return;
  const std::int32_t last = N - 1;
  if (cyclic) {
    // Across a cyclic link the CV above N-1 is a copy of CV 2, so the weight uses the width of CV
    // 2 and needs no centre distance. With w(N-1) = 3 and w(2) = 1, E = 3/4: the face lies 1.5
    // from the lower centre and 0.5 from the upper one.
    E(last) = w(last) / (w(2) + w(last));
    P(last) = 1.0f - E(last);
  } else {
    // On a non-cyclic direction the last inner face is the block boundary, and it takes the value
    // of boundary CV N unmixed.
    P(last) = 0.0f;
    E(last) = 1.0f;
  }
  if (N >= 4) {
    for (std::int32_t i = 2; i <= N - 2; ++i) {
      // Linear interpolation: E is the share of the centre distance that lies below the face. For
      // w(2) = 1, c(2) = 0.5 and c(3) = 2.5, E = 0.5 / 2 = 0.25 and P = 0.75, so the nearer centre
      // weighs more.
      E(i) = 0.5f * w(i) / (c(i + 1) - c(i));
      P(i) = 1.0f - E(i);
    }
  }
}

void stkCalcInterpFactors(StkGridState& s) {
  stkCalcInterpFactors1D(s.g.NX, s.cxp, s.cxe, s.IsCycleBC[0], s.g.x, s.g.dx);
  stkCalcInterpFactors1D(s.g.NY, s.cyp, s.cyn, s.IsCycleBC[1], s.g.y, s.g.dy);
  stkCalcInterpFactors1D(s.g.NZ, s.czp, s.czh, s.IsCycleBC[2], s.g.z, s.g.dz);
}

// Works in three passes that depend on their order: the material and neighbour bits of the
// property CVs, then the two end layers of each direction, then the patches, which clear boundary
// bits the second pass has set. CVs that no pass reaches keep the word 0, which does not carry the
// empty bit.
void stkBuildMapCV(StkGridState& s, const CaseTable<TPatch>& patches) {
  std::fill(s.mapcv.span().begin(), s.mapcv.span().end(), 0);
  const std::array<StkRange, 3>& R = s.R;
  forbox(R[0].IPF, R[0].IPL, R[1].IPF, R[1].IPL, R[2].IPF, R[2].IPL,
         [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
           const CvPos at = stkCvPos(s, ix, iy, iz);
           const bool m = s.g.MatF(ix, iy, iz) != 0;
           const bool st = s.g.MatS(ix, iy, iz) != 0;
           if (!m && !st) {
             s.mapcv(ix, iy, iz) = kMapEmpty;
             return;
           }
           // The bits are added and not or-ed, which is correct because each one is added at most
           // once per CV. A CV may hold both materials and then starts from 2 + 4 = 6.
           std::int32_t w = (m ? kMapFlow : 0) + (st ? kMapStruct : 0);
           for (int d = 0; d < 3; ++d) {
             // A direction of one CV has no neighbours and gets neither neighbour nor boundary
             // bits.
             if (s.N(d) <= 1) continue;
             const std::int32_t ox = d == 0, oy = d == 1, oz = d == 2;
             // The bit tables are ordered low, high per direction, so 2d is the low side and 2d +
             // 1 the high side. A flow CV with flow to its west and east gets 2 + 16 + 32 = 50.
             const std::size_t lo = static_cast<std::size_t>(2 * d);
             if (m) {
               if (stkNeighbourMatF(s, at, ox, oy, oz) != 0) w += kMapFlowNb[lo + 1];
               if (stkNeighbourMatF(s, at, -ox, -oy, -oz) != 0) w += kMapFlowNb[lo];
             }
             if (st) {
               // The structure bits are the flow bits moved up by a constant factor: the west bit
               // 16 becomes 1024, so a structure CV with structure to its west alone gets 4 + 1024
               // = 1028.
               if (stkNeighbourMatS(s, at, ox, oy, oz) != 0)
                 w += kMapFlowNb[lo + 1] * kMapStructShift;
               if (stkNeighbourMatS(s, at, -ox, -oy, -oz) != 0)
                 w += kMapFlowNb[lo] * kMapStructShift;
             }
           }
           s.mapcv(ix, iy, iz) = w;
         });

  // The boundary layers: copies across a cyclic direction, else the word 1 on the boundary CV
  // and the boundary bit on the CV beside it.
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = s.N(d);
    if (n <= 1) continue;
    // The two directions across d. The accessor below puts (i, j, k) back into X, Y, Z order, so
    // one loop body serves the three directions.
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    const auto at = [&](std::int32_t i, std::int32_t j, std::int32_t k) -> std::int32_t& {
      std::array<std::int32_t, 3> p{};
      p[static_cast<std::size_t>(d)] = i;
      p[static_cast<std::size_t>(a)] = j;
      p[static_cast<std::size_t>(b)] = k;
      return s.mapcv(p[0], p[1], p[2]);
    };
    const std::size_t bit = static_cast<std::size_t>(2 * d);
    for (std::int32_t k = R[b].IPF; k <= R[b].IPL; ++k)
      for (std::int32_t j = R[a].IPF; j <= R[a].IPL; ++j) {
        if (s.IsCycleBC[d]) {
          // A process that holds only part of the direction has neither end layer of the
          // other side: the exchange of the flag words brings them across the cyclic link.
          if (R[d].IDF == 1 && R[d].IDL == n) {
            // CVs 1 and n are the overlap layers of the cyclic link. With n = 6, CV 1 copies CV 5
            // and CV 6 copies CV 2. The whole words are copied, neighbour bits included, so the
            // first pass must be finished.
            at(1, j, k) = at(n - 1, j, k);
            at(n, j, k) = at(2, j, k);
          }
          continue;
        }
        if (R[d].IDF == 1) {
          // The assignment discards whatever the material pass wrote to the boundary CV, while the
          // CV beside it keeps its word and gains one bit.
          at(1, j, k) = kMapEmpty;
          at(2, j, k) += kMapBound[bit];
        }
        if (R[d].IDL == n) {
          at(n, j, k) = kMapEmpty;
          at(n - 1, j, k) += kMapBound[bit + 1];
        }
      }
  }

  // Boundary patches take the boundary bits of their sides off again.
  for (const TPatch& p : patches.e) {
    if (p.active != 1 || p.Type != cf::kObjBS) continue;
    std::size_t q = 0;
    forbox(p.ixF, p.ixL, p.iyF, p.iyL, p.izF, p.izL,
           [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
             // A patch carries either a flag per CV or one set for its whole box. The per-CV index
             // has to advance for CVs with no flags as well, so it is taken before the early
             // return, otherwise the later CVs would read their neighbours' flags.
             const std::int16_t f = p.IsMapCV ? p.PatchMapCV[q++] : p.SideFlags;
             if (f == 0) return;
             std::int32_t& w = s.mapcv(ix, iy, iz);
             const std::int32_t idx[3] = {ix, iy, iz};
             for (int d = 0; d < 3; ++d) {
               const std::size_t bit = static_cast<std::size_t>(2 * d);
               // The side flags use two bits per direction, low then high: 1, 2 for X, 4, 8 for Y
               // and 16, 32 for Z. A flag acts only on a CV that lies beside that boundary, so f =
               // 5 on a CV with ix = 2 and iy = 4 clears the west bit and leaves the south one
               // alone. Masking makes a second patch on the same side harmless.
               if ((f & (2 << (2 * d))) && idx[d] == s.N(d) - 1) w &= ~kMapBound[bit + 1];
               if ((f & (1 << (2 * d))) && idx[d] == 2) w &= ~kMapBound[bit];
             }
           });
  }
}

void stkCalcFaceAreas(StkGridState& s, Axis a) {
  cf::Array3<float>& area = a == Axis::X ? s.areaw : a == Axis::Y ? s.areas : s.areal;
  const auto& R = s.R;
  // Areas cover the full held range, wider or equal to what the volume loop visits, and do not
  // depend on the flag words.
  forbox(R[0].IDF, R[0].IDL, R[1].IDF, R[1].IDL, R[2].IDF, R[2].IDL,
         [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
           area(ix, iy, iz) = a == Axis::X   ? cf::stkCalcAreaW(s.g, ix, iy, iz)
                              : a == Axis::Y ? cf::stkCalcAreaS(s.g, ix, iy, iz)
                                             : cf::stkCalcAreaL(s.g, ix, iy, iz);
         });
}

void stkCalcVolumesAreas(StkGridState& s) {
  const auto& R = s.R;
  forbox(R[0].IPF, R[0].IPL, R[1].IPF, R[1].IPL, R[2].IPF, R[2].IPL,
         [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
           // Reads the empty bit, so stkBuildMapCV has to run first. Non-cyclic boundary CVs carry
           // that bit as well and therefore get volume 0.
           s.volume(ix, iy, iz) =
               (s.mapcv(ix, iy, iz) & kMapEmpty) == 0 ? cf::stkCalcVolume(s.g, ix, iy, iz) : 0.0f;
         });
  for (const Axis a : kAxes) stkCalcFaceAreas(s, a);
}

void stkCalcGeometry(StkGridState& s, const CaseTable<TPatch>& patches) {
  // The factors need the axes alone. The zero fill below gives a defined volume to held CVs
  // outside the property range, which stkCalcVolumesAreas does not write.
  stkCalcInterpFactors(s);
  stkBuildMapCV(s, patches);
  std::fill(s.volume.span().begin(), s.volume.span().end(), 0.0f);
  stkCalcVolumesAreas(s);
}

void stkCalcGridTotals(const NtRun& run, StkGridState& s) {
  const auto& R = s.R;
  s.VolFlow = s.VolStruct = s.VolSpace = 0;
  s.glNoCVFlow = s.glNoCVStruct = s.glNoCVSpace = 0;
  forbox(R[0].ISF, R[0].ISL, R[1].ISF, R[1].ISL, R[2].ISF, R[2].ISL,
         [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
           // Empty and boundary CVs count towards nothing. A CV with both materials adds to the
           // flow and to the structure totals but once to the space total, so flow plus structure
           // can exceed space.
           if (s.mapcv(ix, iy, iz) & kMapEmpty) return;
           const float v = s.volume(ix, iy, iz);
           s.VolSpace += v;
           s.glNoCVSpace += 1;
           if (s.g.MatF(ix, iy, iz) != 0) {
             s.VolFlow += v;
             s.glNoCVFlow += 1;
           }
           if (s.g.MatS(ix, iy, iz) != 0) {
             s.VolStruct += v;
             s.glNoCVStruct += 1;
           }
         });
  // The gl values start as the local ones, which makes them right in a serial run. In a parallel
  // run they are summed in place and the local volumes stay available.
  s.glVolFlow = s.VolFlow;
  s.glVolStruct = s.VolStruct;
  s.glVolSpace = s.VolSpace;
  if (run.IsParallel) {
    mpSUM3_4(s.glVolFlow, s.glVolStruct, s.glVolSpace);
    mpSUM3_4(s.glNoCVFlow, s.glNoCVStruct, s.glNoCVSpace);
  }
  // Counts faces through the low-neighbour bit, so the face between two flow CVs is counted once,
  // from the CV on its high side. Along the face normal the loop takes the range IUF..IUL instead
  // of ISF..ISL. Starting from 1e-20 keeps the result above zero when there are no such faces, and
  // the start vanishes in rounding with the first face.
  const auto count = [&](std::int32_t bit, const std::array<bool, 3>& face) {
    float n = 1.0e-20f;
    const auto lo = [&](int d) { return face[d] ? R[d].IUF : R[d].ISF; };
    const auto hi = [&](int d) { return face[d] ? R[d].IUL : R[d].ISL; };
    forbox(lo(0), hi(0), lo(1), hi(1), lo(2), hi(2),
           [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
             if (s.mapcv(ix, iy, iz) & bit) n += 1;
           });
    return n;
  };
  s.glNoFaceX = count(kMapFlowNb[0], {true, false, false});
  s.glNoFaceY = count(kMapFlowNb[2], {false, true, false});
  s.glNoFaceZ = count(kMapFlowNb[4], {false, false, true});
  if (run.IsParallel) mpSUM3_4(s.glNoFaceX, s.glNoFaceY, s.glNoFaceZ);
}

// ---- the serial read ----------------------------------------------------------------------

std::string stkAxesFault(const cf::StkGrid& g) {
  struct Axis {
    std::int32_t N;
    const cf::Array1<float>*face, *c, *w;
    const char *fn, *cn, *wn;
  };
  const Axis axes[3] = {{g.NX, &g.xface, &g.x, &g.dx, "xface", "x", "dx"},
                        {g.NY, &g.yface, &g.y, &g.dy, "yface", "y", "dy"},
                        {g.NZ, &g.zface, &g.z, &g.dz, "zface", "z", "dz"}};
  const auto at = [](const char* name, std::int32_t i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
  };
  for (const Axis& a : axes) {
    const cf::Array1<float>&f = *a.face, &w = *a.w;
    // The whole axis is tested for finite values before any comparison, because a comparison with
    // a NaN is false and would let a bad face pass as ordered. The first fault found is returned,
    // with X before Y before Z.
    for (std::int32_t i = 1; i <= a.N; ++i)
      for (const auto& [v, name] : {std::pair{f(i), a.fn}, {(*a.c)(i), a.cn}, {w(i), a.wn}})
        if (!std::isfinite(v)) return at(name, i) + " is not a finite number";
    for (std::int32_t i = 1; i < a.N; ++i) {
      // Equal faces are accepted here, as a boundary CV may have no width. Inner CVs are caught by
      // the width test that follows.
      const float lo = f(i), hi = f(i + 1);
      if (hi < lo) return at(a.fn, i + 1) + " < " + at(a.fn, i);
      if (i > 1 && !(w(i) > 0)) return at(a.wn, i) + " is not above 0";
      // The text form keeps seven digits of each value.
      const double slack = 1e-5 * std::max({std::fabs(lo), std::fabs(hi), std::fabs(w(i))});
      if (std::fabs(double{w(i)} - (double{hi} - lo)) > slack)
        return at(a.wn, i) + " is not " + at(a.fn, i + 1) + " - " + at(a.fn, i);
    }
  }
  return {};
}

namespace {

// Message 5 with " .KGR", the grid file's name and what is wrong with it.
void gridfault(HcContext& c, const std::string& what) {
  acError(c, std::string(acMsg(c.msg, kMsgGridSize)) + " .KGR", c.units[kLuGrid].file.name(), what);
}

}  // namespace

void stkCheckGridAxes(HcContext& c, const StkGridState& s) {
  if (acIsError(c.err)) return;
  const std::string fault = stkAxesFault(s.g);
  if (!fault.empty()) gridfault(c, fault);
}

void stkCheckGridBytes(HcContext& c, const StkGridState& s) {
  if (acIsError(c.err)) return;
  const cf::StkGrid& g = s.g;
  const std::tuple<const cf::Array3<std::int8_t>*, std::int32_t, const char*> bytes[3] = {
      {&g.MatF, s.NoFMat, "MatF"},
      {&g.MatS, s.NoSMat, "MatS"},
      {&g.ModelFS, s.NoFSModel, "ModelFS"}};
  for (const auto& [a, count, name] : bytes) {
    // With a count of 0 stkReadGrid does not read the array from the file, so there is nothing to
    // compare.
    if (count <= 0) continue;
    for (std::int32_t iz = 1; iz <= g.NZ; ++iz)
      for (std::int32_t iy = 1; iy <= g.NY; ++iy)
        for (std::int32_t ix = 1; ix <= g.NX; ++ix) {
          // Widened so that the message prints a number and not a character. A byte above 127
          // arrives as a negative value and is refused by the lower limit.
          const std::int32_t v = (*a)(ix, iy, iz);
          if (v >= 0 && v <= count) continue;
          gridfault(c, std::string(name) + "(" + std::to_string(ix) + "," + std::to_string(iy) +
                           "," + std::to_string(iz) + ") = " + std::to_string(v) + ", not 0.." +
                           std::to_string(count));
          return;
        }
  }
}

void stkCheckObjectCount(HcContext& c, std::int32_t count) {
  if (acIsError(c.err) || count == c.cas.Patches.size()) return;
  gridfault(
      c, std::to_string(count) + " objects, not NOPATCH = " + std::to_string(c.cas.Patches.size()));
}

// The geometry of the patch, its flags and its active mark are left as they are.
void stkClearPatchRunFields(TPatch& p) {
  p.USType = 0;
  p.ObjID = 0;
  p.NoCells = p.NoFaces = 0;
  p.NoCellsFile = p.NoFacesFile = 0;
  p.clLIst.clear();
  p.fcLIst.clear();
  p.ExtraList.clear();
}

void stkReadPatchGeometry(HcContext& c, StkGridState& s, TPatch& p) {
  UnitEntry& e = c.units[kLuGrid];
  cf::GridObject o;
  // The open test comes first, so no read is tried on a closed unit. The form, binary or text,
  // follows the mode the unit was opened in.
  const bool ok =
      e.isOpen() && cf::readKgrObject(e.file, o, s.g.NX, s.g.NY, s.g.NZ, e.mode == kUnitBinary);
  if (!ok) {
    acReadUnitFailed(c, kLuGrid, " PATCH");
    return;
  }
  // Tested on the record before anything is copied, so a refused record leaves p as it was. A box
  // of one CV, with first equal to last, is valid.
  if (o.ixL < o.ixF || o.iyL < o.iyF || o.izL < o.izF) {
    const auto range = [](std::int32_t f, std::int32_t l) {
      return std::to_string(f) + ".." + std::to_string(l);
    };
    gridfault(c, "patch " + ft::trimr(o.Name) + ": inverted box " + range(o.ixF, o.ixL) + ", " +
                     range(o.iyF, o.iyL) + ", " + range(o.izF, o.izL));
    return;
  }
  acTakePatchRecord(p, o);
  p.SideFlags = o.Uniform;
  // Flags from an earlier record must not survive. New ones are kept in file order, which is the
  // order stkBuildMapCV consumes them in.
  p.PatchMapCV.clear();
  if (p.IsMapCV &&
      !tryalloc(c, "Patch MapCV", [&] { p.PatchMapCV.assign(o.Flags.begin(), o.Flags.end()); }))
    return;
  stkClearPatchRunFields(p);
  // Set last: after a failed allocation the patch does not become active here, and stkBuildMapCV
  // skips patches whose mark is not 1.
  p.active = 1;
}

void stkReadGrid(HcContext& c, StkGridState& s) {
  // The sizes are compared with those stkAllocGrid took from the case, so allocation must come
  // first. A mismatch ends the read before anything is read into arrays of another size.
  std::array<std::int32_t, 3> sizes{};
  acReadUnitIntArr(c, kLuGrid, sizes, 3);
  if (sizes[0] != s.g.NX || sizes[1] != s.g.NY || sizes[2] != s.g.NZ) {
    acError(c, acMsg(c.msg, kMsgGridSize), " ", " ");
    return;
  }
  // The sequence is that of the file: faces, centres, widths per direction. It differs from the
  // order used for allocation and must not be aligned with it.
  for (cf::Array1<float>* a :
       {&s.g.xface, &s.g.x, &s.g.dx, &s.g.yface, &s.g.y, &s.g.dy, &s.g.zface, &s.g.z, &s.g.dz})
    acReadUnitRealArr(c, kLuGrid, a->span(), a->size());
  stkCheckGridAxes(c, s);

  const std::pair<cf::Array3<std::int8_t>*, std::int32_t> bytes[3] = {
      {&s.g.MatF, s.NoFMat}, {&s.g.MatS, s.NoSMat}, {&s.g.ModelFS, s.NoFSModel}};
  for (const auto& [a, count] : bytes)
    if (count > 0) stkReadGridBytes(c, s, *a);
  stkCheckGridBytes(c, s);
  std::int32_t count = 0;
  acReadUnitInt(c, kLuGrid, count);
  stkCheckObjectCount(c, count);
  for (TPatch& p : c.cas.Patches.e) stkReadPatchGeometry(c, s, p);
  stkCalcGeometry(s, c.cas.Patches);
}

// ---- allocators ---------------------------------------------------------------------------

template <class T>
bool stkAllocArray(HcContext& c, StkRegistry& reg, const StkGridState& s, std::string_view name,
                   cf::Array3<T>& a, bool wanted, T value) {
  // False means either not wanted or failed; a failure can be told from the error recorded by
  // tryalloc.
  if (!wanted) return false;
  if (!tryalloc(c, name, [&] { a = cf::Array3<T>(heldlo(s), heldhi(s), value); })) return false;
  reg.add(name);
  return true;
}
// The template body is visible in this file alone, so a further element type needs its own
// instantiation here to link.
template bool stkAllocArray<double>(HcContext&, StkRegistry&, const StkGridState&, std::string_view,
                                    cf::Array3<double>&, bool, double);
template bool stkAllocArray<float>(HcContext&, StkRegistry&, const StkGridState&, std::string_view,
                                   cf::Array3<float>&, bool, float);

bool stkAllocArray4DR4(HcContext& c, StkRegistry& reg, const StkGridState& s, std::string_view name,
                       StkTable4R4& a, std::int32_t n, bool wanted) {
  if (!wanted) return false;
  // A negative column count is treated as 0. Such a table is still created and registered, and its
  // release relies on that entry.
  if (!tryalloc(c, name, [&] { a = stkTable4<float>(heldlo(s), heldhi(s), std::max(n, 0)); }))
    return false;
  reg.add(name);
  return true;
}

template <class T>
void stkFreeArray(StkRegistry& reg, std::string_view name, cf::Array3<T>& a) {
  if (a.empty()) return;
  a.release();
  reg.drop(name);
}
template void stkFreeArray<double>(StkRegistry&, std::string_view, cf::Array3<double>&);
template void stkFreeArray<float>(StkRegistry&, std::string_view, cf::Array3<float>&);
// A table of no columns holds no values but was created: the registry says which ones were.
void stkFreeArray(StkRegistry& reg, std::string_view name, StkTable4R4& a) {
  if (!reg.has(name)) return;
  a.release();
  reg.drop(name);
}

// ---- work arrays ----------------------------------------------------------------------------

StkWorkNeeds stkWorkNeedsOf(const AcCase& cas, std::int32_t ConcCount, bool IsConc,
                            bool IsContRes) {
  StkWorkNeeds n;
  const cf::KidMain& m = cas.Main;
  n.NoFMat = m.NoFMat;
  n.NoSMat = m.NoSMat;
  n.NoFSModel = m.NoFSModel;
  // An index of 0 in PhiIdx stands for a variable the case does not have.
  n.HasTG = cas.PhiIdx.ITG != 0;
  n.HasTS = cas.PhiIdx.ITS != 0;
  for (const TPhiInfo& p : cas.PhiINFO.e)
    if (p.PairPHI != 0) n.HasPairPHI = true;
  n.IsPISO = cas.IsPISO;
  n.HasUG = {cas.PhiIdx.IUGX != 0, cas.PhiIdx.IUGY != 0, cas.PhiIdx.IUGZ != 0};
  n.ConcCount = ConcCount;
  n.IsConc = IsConc;
  n.IsContRes = IsContRes;
  return n;
}

void stkAxisBuffers(HcContext& c, int mode) {
  stkAxisInit(c, mode);
}

namespace {

// The registry names are put together from these letters, for example "Ae" + "G" or "Ae" + "_" +
// "UGX". stkInitWorkArrays and stkFreeWorkArrays must build them alike, because drop finds an
// entry by its exact text.
constexpr const char* kDirLetter[3] = {"X", "Y", "Z"};
constexpr const char* kComp[3] = {"UGX", "UGY", "UGZ"};
// Neighbour coefficient names per direction: low, high; flow and structure.
constexpr const char* kNbLow[3] = {"Aw", "As", "Al"};
constexpr const char* kNbHigh[3] = {"Ae", "An", "Ah"};

StkArray3<double> viewof(cf::Array3<double>& a) {
  return a.empty() ? StkArray3<double>{} : stkView(a);
}

}  // namespace

void stkInitWorkArrays(HcContext& c, const StkGridState& s, StkWorkArrays& w, StkLES& L) {
  const StkWorkNeeds& n = w.need;
  // The pair set is needed when flow and structure meet in one system: with porous models, with
  // both gas and solid temperature indices present, or when some variable is paired with another.
  const bool pair = n.NoFSModel > 0 || (n.HasTG && n.HasTS) || n.HasPairPHI;
  auto r8 = [&](std::string_view name, cf::Array3<double>& a, bool wanted) {
    stkAllocArrayR8(c, w.reg, s, name, a, wanted);
  };
  auto r4 = [&](std::string_view name, cf::Array3<float>& a, bool wanted) {
    stkAllocArrayR4(c, w.reg, s, name, a, wanted);
  };
  r8("Dwork1", w.Dwork1, true);
  r8("Dwork2", w.Dwork2, true);
  r8("MassCV", w.MassCV, n.NoFMat > 0);
  r8("ApG", w.G.Ap, true);
  r8("ApS", w.S.Ap, true);
  r8("ApZZ", w.ZZ.Ap, pair);
  // Views are taken after their arrays have been allocated, as an array that is still empty yields
  // an empty view.
  L.Ap = viewof(w.G.Ap);
  r8("RpG", w.G.Rp, true);
  r8("RpS", w.S.Rp, true);
  r8("RpZZ", w.ZZ.Rp, pair);
  stkLESSetBlock(L, c.split, {s.g.NX, s.g.NY, s.g.NZ}, s.IsCycleBC);
  // FCOR belongs to L and does not pass through the allocators here, so its name is entered by
  // hand to match the release in stkFreeWorkArrays.
  w.reg.add("FCOR");
  L.Rp = viewof(w.G.Rp);
  r8("Coef12G", w.Coef12G, true);
  r8("Coef12S", w.Coef12S, true);
  r4("GamG", w.GamG, true);
  if (n.IsContRes)
    for (int d = 0; d < 3; ++d)
      r4(std::string("ContRes") + kDirLetter[d], w.dir[d].ContRes, s.N(d) > 1);

  for (int d = 0; d < 3; ++d) {
    // A direction of one CV has no neighbour coefficients, fluxes or face arrays. Its aliases in L
    // are not touched either.
    const bool on = s.N(d) > 1;
    const std::string X = kDirLetter[d];
    StkDirArrays& a = w.dir[static_cast<std::size_t>(d)];
    r8(std::string(kNbHigh[d]) + "G", stkHighCoef(w.G, axisOf(d)), on);
    r8(std::string(kNbLow[d]) + "G", stkLowCoef(w.G, axisOf(d)), on);
    r8(std::string(kNbHigh[d]) + "S", stkHighCoef(w.S, axisOf(d)), on);
    r8(std::string(kNbLow[d]) + "S", stkLowCoef(w.S, axisOf(d)), on);
    r4("GamS" + X, a.GamS, on && n.NoSMat > 0);
    r8("MFlow" + X, a.MFlow, on && n.NoFMat > 0);
    r8("ApUG" + X, a.ApUG, on);
    if (on) {
      stkHighCoef(L, axisOf(d)) = viewof(stkHighCoef(w.G, axisOf(d)));
      stkLowCoef(L, axisOf(d)) = viewof(stkLowCoef(w.G, axisOf(d)));
    }
    stkAllocArray4DR4(c, w.reg, s, "CoFlux" + X, a.CoFlux, n.ConcCount, on && n.IsConc);
    if (!n.IsPISO) continue;
    // These two need the velocity along d itself, whereas the coefficients below exist per solved
    // component k in every active direction d. In A_UG the second index is 0 for the low and 1 for
    // the high neighbour.
    r8("H_VEC" + X, a.H_VEC, on && n.HasUG[d]);
    r8("Corr_UG" + X, a.Corr_UG, on && n.HasUG[d]);
    for (int k = 0; k < 3; ++k) {
      r8(std::string(kNbHigh[d]) + "_" + kComp[k], a.A_UG[k][1], on && n.HasUG[k]);
      r8(std::string(kNbLow[d]) + "_" + kComp[k], a.A_UG[k][0], on && n.HasUG[k]);
    }
  }
}

void stkFreeWorkArrays(StkWorkArrays& w, StkLES& L) {
  // The conditions of the allocation are not repeated: releasing an array that is empty does
  // nothing, and CoFlux is looked up in the registry.
  stkFreeArrayR8(w.reg, "MassCV", w.MassCV);
  stkFreeArrayR8(w.reg, "Dwork1", w.Dwork1);
  stkFreeArrayR8(w.reg, "Dwork2", w.Dwork2);
  stkFreeArrayR8(w.reg, "ApG", w.G.Ap);
  stkFreeArrayR8(w.reg, "ApS", w.S.Ap);
  stkFreeArrayR8(w.reg, "ApZZ", w.ZZ.Ap);
  stkFreeArrayR8(w.reg, "RpG", w.G.Rp);
  stkFreeArrayR8(w.reg, "RpS", w.S.Rp);
  stkFreeArrayR8(w.reg, "RpZZ", w.ZZ.Rp);
  stkFreeArrayR8(w.reg, "FCOR", L.FCOR);
  stkFreeArrayR8(w.reg, "Coef12G", w.Coef12G);
  stkFreeArrayR8(w.reg, "Coef12S", w.Coef12S);
  stkFreeArrayR4(w.reg, "GamG", w.GamG);
  for (int d = 0; d < 3; ++d) {
    const std::string X = kDirLetter[d];
    StkDirArrays& a = w.dir[static_cast<std::size_t>(d)];
    stkFreeArrayR8(w.reg, "ApUG" + X, a.ApUG);
    stkFreeArrayR4(w.reg, "ContRes" + X, a.ContRes);
  }
  for (int d = 0; d < 3; ++d) {
    const std::string X = kDirLetter[d];
    StkDirArrays& a = w.dir[static_cast<std::size_t>(d)];
    stkFreeArrayR8(w.reg, std::string(kNbHigh[d]) + "G", stkHighCoef(w.G, axisOf(d)));
    stkFreeArrayR8(w.reg, std::string(kNbLow[d]) + "G", stkLowCoef(w.G, axisOf(d)));
    stkFreeArrayR8(w.reg, std::string(kNbHigh[d]) + "S", stkHighCoef(w.S, axisOf(d)));
    stkFreeArrayR8(w.reg, std::string(kNbLow[d]) + "S", stkLowCoef(w.S, axisOf(d)));
    stkFreeArrayR4(w.reg, "GamS" + X, a.GamS);
    stkFreeArrayR8(w.reg, "MFlow" + X, a.MFlow);
    stkFreeArray(w.reg, "CoFlux" + X, a.CoFlux);
    stkFreeArrayR8(w.reg, "H_VEC" + X, a.H_VEC);
    stkFreeArrayR8(w.reg, "Corr_UG" + X, a.Corr_UG);
    for (int k = 0; k < 3; ++k) {
      stkFreeArrayR8(w.reg, std::string(kNbHigh[d]) + "_" + kComp[k], a.A_UG[k][1]);
      stkFreeArrayR8(w.reg, std::string(kNbLow[d]) + "_" + kComp[k], a.A_UG[k][0]);
    }
  }
  // The aliases still refer to the storage released above, so they are emptied before anyone can
  // use them again.
  L.Ap = L.Rp = L.Aw = L.Ae = L.As = L.An = L.Al = L.Ah = StkArray3<double>{};
}

void stkSetPhaseArrays(const StkGridState& s, StkWorkArrays& w, StkLES& L, AcCoefSet kind) {
  // The diagonal and the neighbours are chosen separately: PairStruct takes its diagonal from the
  // pair set and its neighbours from the structure set. If the case needed no pair set, Ap and Rp
  // become empty views for the pair kinds.
  StkCoefSet& diag = kind == AcCoefSet::Struct ? w.S : kind == AcCoefSet::Flow ? w.G : w.ZZ;
  StkCoefSet& nb = (kind == AcCoefSet::Struct || kind == AcCoefSet::PairStruct) ? w.S : w.G;
  L.Ap = viewof(diag.Ap);
  L.Rp = viewof(diag.Rp);
  for (int d = 0; d < 3; ++d) {
    if (s.N(d) <= 1) continue;
    stkHighCoef(L, axisOf(d)) = viewof(stkHighCoef(nb, axisOf(d)));
    stkLowCoef(L, axisOf(d)) = viewof(stkLowCoef(nb, axisOf(d)));
  }
}

// ---- the driver's steps --------------------------------------------------------------------

void stkAllocGrid(HcContext& c) {
  stkAllocGrid(c, c.stk);
}

void stkReadGrid(HcContext& c) {
  stkReadGrid(c, c.stk);
  // The spans refer to the storage of c.stk, so they are taken once the axes exist and must be
  // renewed if the grid is allocated again.
  c.views.XC = c.stk.g.x.span();
  c.views.YC = c.stk.g.y.span();
  c.views.ZC = c.stk.g.z.span();
}

void stkInitWorkArrays(HcContext& c) {
  // The contact-resistance flag comes with the field allocation's condition scan; until that
  // scan exists no case sets it.
  c.stkWork.need = stkWorkNeedsOf(c.cas, c.model.ConcCount, c.model.IsConc, c.fields.IsContRes);
  stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
  stkAxisBuffers(c, 1);
}

void stkFreeGrid(HcContext& c) {
  // The centre views go before the storage they refer to, so none outlives the grid.
  c.views.XC = c.views.YC = c.views.ZC = {};
  stkFreeGrid(c.stk);
}

void stkFreeWorkArrays(HcContext& c) {
  stkFreeWorkArrays(c.stkWork, c.les);
  // Any mode other than 1 just clears the axis tables.
  stkAxisBuffers(c, 2);
}

}  // namespace hc
