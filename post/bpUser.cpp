// "User": the area-weighted mean of one variable over the faces normal to z, layer by layer, as
// a two-column DAT table; for results per cell on grids without refinement along z.
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

void bpUser(BpContext& c) {
  const BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  const BpCase& cs = c.cs;
  const BpParams& p = c.params;
  bpReadParams(c);                      // 1
  if (!cs.percell || !cs.NZNegative) {  // 2
    os::writeconsole("Пока только для Ф в ячейках и без дробления по Z! ");
    return;
  }
  if (p.Fields.empty()) return;  // a case without variables: nothing to integrate
  const int v = p.Fields.front();
  const std::size_t nz = static_cast<std::size_t>(cs.NZ);
  std::vector<double> height(nz), area(nz, 0.0), product(nz, 0.0);  // 3
  for (std::size_t k = 0; k < nz; ++k) height[k] = cs.usz(static_cast<std::int32_t>(k + 1));
  constexpr std::int16_t kNormalZ = 1 << kBpBitAxis[2];
  for (std::int32_t f = 1; f <= cs.NoFaces; ++f) {  // 4
    const BpFace& face = cs.faces(f);
    if ((face.flags & kNormalZ) == 0 || face.Cell1 <= 0) continue;
    const BpCell& cell = cs.cells(face.Cell1);
    if (!bpPhaseCell(cell, p.Phase)) continue;
    const int L = cell.index[2];
    if (L < 1 || L > cs.NZ) continue;
    area[static_cast<std::size_t>(L - 1)] += face.area;
    product[static_cast<std::size_t>(L - 1)] += cs.PHI_CELLS(face.Cell1, v) * face.area;
  }
  const std::string var = cs.FieldInfo[static_cast<std::size_t>(v - 1)].name;  // 6
  const std::string step = ft::trim(m.step);
  const std::string name =
      bpOutputName(m, s, "integ(" + var + ")" + (step == "0" ? "" : "_" + step), ".dat");
  os::Unit u;
  bool ok = ft::lsOpenText(u, name, true);
  ok = ok && u.write_line("\"Z\" \"integ(" + var + ")\"");
  static const ft::FFormat row("(2(1x,1pg12.5))");
  for (std::size_t k = 0; ok && k + 1 < nz; ++k) {  // 5
    const ft::FArg args[] = {height[k], product[k] / (area[k] + 1e-20)};
    ok = u.write_line(ft::fwrite(row, args));
  }
  if (u.is_open()) ok = u.close() && ok;
  if (!ok) bpError(m, s, bpMsg(m, 29) + ": " + name);
}

}  // namespace bp
