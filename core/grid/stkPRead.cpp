#include "core/grid/stkPRead.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/grid/stkGrid.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

constexpr int kMsgGridSize = 5;

bool inside(std::int32_t i, std::int32_t lo, std::int32_t hi) {
  return i >= lo && i <= hi;
}

}  // namespace

// The rows follow the file's records: along X when NX > 1, else along Y. A Z pipe with NX = 1
// reads them along Y too: rows of one value along X would not match the records of NY values
// the grid file holds.
void stkReadGridBytes(HcContext& c, StkGridState& s, cf::Array3<std::int8_t>& a) {
  const NtRun& r = c.run;
  const bool whole = r.MyID == 0;
  const StkRange &X = s.R[0], &Y = s.R[1], &Z = s.R[2];
  const auto byte = [&](std::int32_t i) { return s.i1buf[static_cast<std::size_t>(i - 1)]; };
  if (s.IsLineX) {
    for (std::int32_t iz = 1; iz <= s.g.NZ; ++iz)
      for (std::int32_t iy = 1; iy <= s.g.NY; ++iy) {
        if (whole) acReadUnitInt1Arr(c, kLuGrid, s.i1buf, s.g.NX);
        acBcastInt1Section(r, s.i1buf, 1, 1, s.g.NX);
        if (whole) {
          for (std::int32_t ix = 1; ix <= s.g.NX; ++ix) a(ix, iy, iz) = byte(ix);
        } else if (inside(iz, Z.IDF, Z.IDL) && inside(iy, Y.IDF, Y.IDL)) {
          for (std::int32_t ix = X.IDF; ix <= X.IDL; ++ix) a(ix, iy, iz) = byte(ix);
        }
      }
    return;
  }
  for (std::int32_t iz = 1; iz <= s.g.NZ; ++iz) {
    if (whole) acReadUnitInt1Arr(c, kLuGrid, s.i1buf, s.g.NY);
    acBcastInt1Section(r, s.i1buf, 1, 1, s.g.NY);
    if (whole) {
      for (std::int32_t iy = 1; iy <= s.g.NY; ++iy) a(1, iy, iz) = byte(iy);
    } else if (inside(iz, Z.IDF, Z.IDL)) {
      for (std::int32_t iy = Y.IDF; iy <= Y.IDL; ++iy) a(1, iy, iz) = byte(iy);
    }
  }
}

bool stkReadSubdomainMapCV(HcContext& c, StkGridState& s, TPatch& p) {
  const NtRun& r = c.run;
  // Process 0 reads the whole record with its map over the full box.
  bool ok = true;
  if (r.MyID == 0) {
    p.active = 0;
    stkReadPatchGeometry(c, s, p);
    ok = p.active == 1;
  }
  acBcastLogical(r, ok);
  if (!ok) return false;

  acBcastText(r, p.Name, 16);
  p.Name.erase(p.Name.find_last_not_of(' ') + 1);  // names are kept without their padding
  std::array<std::int32_t, 12> ints{p.Type};
  std::copy(p.FileBox.begin(), p.FileBox.end(), ints.begin() + 1);
  ints[11] = p.SideFlags;
  acBcastIntArr(r, ints, 12);
  p.Type = ints[0];
  std::copy(ints.begin() + 1, ints.begin() + 7, p.FileBox.begin());
  p.SideFlags = static_cast<std::int16_t>(ints[11]);
  bool unused = false;
  acBcastLogical3(r, p.IsWall, p.IsMapCV, unused);
  acBcastReal4(r, p.VolTrue, p.VolMesh, p.AreaTrue, p.AreaMesh);

  // The box clipped to the property CVs; an empty direction gets 0..0.
  const std::array<std::int32_t, 6>& f = p.FileBox;
  std::array<std::int32_t, 6> b{};
  bool active = true;
  for (int d = 0; d < 3; ++d) {
    const std::int32_t lo = std::max(f[2 * d], s.R[d].IPF);
    const std::int32_t hi = std::min(f[2 * d + 1], s.R[d].IPL);
    if (lo > hi) {
      active = false;
      b[2 * d] = b[2 * d + 1] = 0;
    } else {
      b[2 * d] = lo;
      b[2 * d + 1] = hi;
    }
  }
  p.ixF = b[0];
  p.ixL = b[1];
  p.iyF = b[2];
  p.iyL = b[3];
  p.izF = b[4];
  p.izL = b[5];

  if (p.IsMapCV) {
    // Rows of the full box, broadcast one at a time; the clipped part is kept.
    std::vector<std::int16_t> full;
    full.swap(p.PatchMapCV);  // process 0: the map over the full box
    std::vector<std::int16_t> map;
    bool keep = active;
    if (keep) {
      try {
        map.assign(
            static_cast<std::size_t>(b[1] - b[0] + 1) * (b[3] - b[2] + 1) * (b[5] - b[4] + 1), 0);
      } catch (const std::exception&) {
        // Recorded here; the rows are still taken so every process stays in step, and the
        // run stops at the error check after the patch loop.
        acCheckAlloc(c, 1, "Patch MapCV ");
        keep = false;
      }
    }
    const std::int32_t nx = f[1] - f[0] + 1, ny = f[3] - f[2] + 1;
    std::size_t q = 0;  // position in the clipped map
    const auto fullat = [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      return static_cast<std::size_t>(ix - f[0]) +
             static_cast<std::size_t>(nx) *
                 (static_cast<std::size_t>(iy - f[2]) + static_cast<std::size_t>(ny) * (iz - f[4]));
    };
    if (s.IsLineX || s.IsBufXY) {
      for (std::int32_t iz = f[4]; iz <= f[5]; ++iz)
        for (std::int32_t iy = f[2]; iy <= f[3]; ++iy) {
          if (r.MyID == 0)
            std::copy_n(full.begin() + static_cast<std::ptrdiff_t>(fullat(f[0], iy, iz)), nx,
                        s.i2buf.begin());
          acBcastInt2Section(r, s.i2buf, 1, 1, nx);
          if (keep && inside(iy, b[2], b[3]) && inside(iz, b[4], b[5]))
            for (std::int32_t ix = b[0]; ix <= b[1]; ++ix)
              map[q++] = s.i2buf[static_cast<std::size_t>(ix - f[0])];
        }
    } else {
      for (std::int32_t iz = f[4]; iz <= f[5]; ++iz) {
        if (r.MyID == 0)
          std::copy_n(full.begin() + static_cast<std::ptrdiff_t>(fullat(f[0], f[2], iz)), ny,
                      s.i2buf.begin());
        acBcastInt2Section(r, s.i2buf, 1, 1, ny);
        if (keep && inside(iz, b[4], b[5]))
          for (std::int32_t iy = b[2]; iy <= b[3]; ++iy)
            map[q++] = s.i2buf[static_cast<std::size_t>(iy - f[2])];
      }
    }
    p.PatchMapCV.swap(map);
  }

  stkClearPatchRunFields(p);
  p.active = active ? 1 : 0;
  return true;
}

void stkExchangeGridData(HcContext& c, StkGridState& s) {
  stkCalcInterpFactors(s);
  stkBuildMapCV(s, c.cas.Patches);
  const cf::Array3<std::int32_t>& m = s.mapcv;
  stkIntExchange(
      c.split,
      StkArray3<std::int32_t>{
          s.mapcv.span().data(), {m.lo(0), m.lo(1), m.lo(2)}, {m.hi(0), m.hi(1), m.hi(2)}},
      false);
  stkCalcVolumesAreas(s);
}

void stkPReadGrid(HcContext& c, StkGridState& s) {
  const NtRun& r = c.run;
  std::array<std::int32_t, 3> sizes{};
  const bool root = r.MyID == 0;  // the grid file is open on process 0 only
  if (root) acReadUnitIntArr(c, kLuGrid, sizes, 3);
  if (root && (sizes[0] != s.g.NX || sizes[1] != s.g.NY || sizes[2] != s.g.NZ))
    acError(c, acMsg(c.msg, kMsgGridSize), " ", " ");
  acCheckErrors(c);

  for (cf::Array1<float>* a :
       {&s.g.xface, &s.g.x, &s.g.dx, &s.g.yface, &s.g.y, &s.g.dy, &s.g.zface, &s.g.z, &s.g.dz}) {
    const int n = static_cast<int>(a->size());
    if (root) acReadUnitRealArr(c, kLuGrid, s.buf.r4buf, n);
    acBcastRealArr(r, s.buf.r4buf, n);
    std::copy_n(s.buf.r4buf.begin(), n, a->span().begin());
  }
  if (root) stkCheckGridAxes(c, s);
  acCheckErrors(c);
  const std::pair<cf::Array3<std::int8_t>*, std::int32_t> bytes[3] = {
      {&s.g.MatF, s.NoFMat}, {&s.g.MatS, s.NoSMat}, {&s.g.ModelFS, s.NoFSModel}};
  for (const auto& [a, count] : bytes)
    if (count > 0) stkReadGridBytes(c, s, *a);
  std::int32_t count = 0;
  if (root) {
    stkCheckGridBytes(c, s);
    acReadUnitInt(c, kLuGrid, count);
    stkCheckObjectCount(c, count);
  }
  acCheckErrors(c);
  for (TPatch& p : c.cas.Patches.e)
    if (!stkReadSubdomainMapCV(c, s, p)) break;
  acCheckErrors(c);
  stkExchangeGridData(c, s);
}

void stkPReadGrid(HcContext& c) {
  stkPReadGrid(c, c.stk);
  c.views.XC = c.stk.g.x.span();
  c.views.YC = c.stk.g.y.span();
  c.views.ZC = c.stk.g.z.span();
}

}  // namespace hc
