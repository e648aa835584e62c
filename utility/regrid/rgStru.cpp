// regrid's structured runs (-stru3D): the old 2-D field repeated along the axis it lacks onto a
// 3-D grid with the same cells in the old plane.
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "casefile/stkgrid.h"
#include "casefile/typedopen.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "utility/regrid/regrid.h"

namespace regrid {

namespace {

// Values of nv variables over the block, 0 when the count does not fit in memory's sizes.
std::size_t fieldSize(std::int32_t NX, std::int32_t NY, std::int32_t NZ, std::size_t nv) {
  const long double n = static_cast<long double>(NX) * NY * NZ * static_cast<long double>(nv);
  const auto most = static_cast<long double>(std::numeric_limits<std::ptrdiff_t>::max() / 4);
  return n > most ? 0 : static_cast<std::size_t>(n);
}

// The field over the block, zero; memory that cannot be had stops with the message.
void allocateField(RgRun& st, std::vector<float>& f, std::int32_t NX, std::int32_t NY,
                   std::int32_t NZ, std::size_t nv, std::string_view message) {
  const std::size_t n = fieldSize(NX, NY, NZ, nv);
  if (n == 0 && nv > 0) rgError(st, message);
  rgAllocate(st, message, [&] { f.assign(n, 0.0f); });
}

// The old plane kind of the counts: 1 y-z, 2 x-z, 3 x-y, 0 for a 3-D grid.
std::int32_t planeKind(std::int32_t NX, std::int32_t NY, std::int32_t NZ) {
  if (NX == 1) return 1;
  if (NY == 1) return 2;
  if (NZ == 1) return 3;
  return 0;
}

// The new grid's counts against the old plane: the line "(a,2i8)" of the first count that
// differs and the stop.
void checkPlane(RgRun& st) {
  const RgOldGrid& o = st.og;
  const RgNewGrid& n = st.ng;
  if (n.NX == 1 || n.NY == 1 || n.NZ == 1) rgError(st, "Новый расчет должен быть 3D(x,y,z)!");
  const bool same = st.PlaneKind == 1   ? n.NY == o.NY && n.NZ == o.NZ
                    : st.PlaneKind == 2 ? n.NX == o.NX && n.NZ == o.NZ
                                        : n.NX == o.NX && n.NY == o.NY;
  if (same) return;
  const bool ny = st.PlaneKind == 1;
  const ft::FArg line[] = {ny ? "* NY(old/new) = " : "* NX(old/new) = ",
                           std::int64_t{ny ? o.NY : o.NX}, std::int64_t{ny ? n.NY : n.NX}};
  os::writeconsole(ft::fwrite(ft::FFormat("(a,2i8)"), line));
  rgError(st, "Число КО Старого и Нового расчета не совпадают!");
}

}  // namespace

namespace stru {

void rgReadKgr(RgRun& st, bool isold) {
  rgSay(st, isold ? "Чтение старого KGR..." : "Чтение нового KGR...");
  const std::string name = rgFile(isold ? st.OldCase : st.NewCase, ".kgr");
  os::Unit u;
  const int form = cf::kgrOpen(u, name);
  cf::KgrHeader h;
  cf::StkGrid g;
  // the nine axis arrays come with the sizes; they are not used
  if (form == 0 || !rgReadKgrHeader(st, u, form == 1, h) || !cf::readKgrAxes(u, g, form == 1))
    rgError(st, "Неверная структура файла " + name);
  if (isold) {
    st.og.NX = g.NX;
    st.og.NY = g.NY;
    st.og.NZ = g.NZ;
    st.PlaneKind = planeKind(g.NX, g.NY, g.NZ);
    if (st.PlaneKind == 0) rgError(st, "Старый расчет должен быть 2D(x,y),2D(x,z) или 2D(Y,z)!");
    return;
  }
  // a structured restart counts no cells and nodes of its own (header items 6 and 7)
  st.ng.NX = g.NX;
  st.ng.NY = g.NY;
  st.ng.NZ = g.NZ;
  st.ng.NoCells = 0;
  st.ng.NoNodes = 0;
  checkPlane(st);
  allocateField(st, st.stf_o, g.NX, g.NY, g.NZ, st.NewVars.size(),
                "Мало памяти для новых KGR-массивов!");
}

void rgReadOldKcp(RgRun& st) {
  const RgOldGrid& o = st.og;
  const std::size_t nv = st.OldVars.size();
  const std::string name = rgFile(st.OldCase, ".kcp");
  const std::string broken = "Неверная структура старого KCP файла " + name;
  os::Unit in;
  cf::KrsHeader h;
  const bool oldbin = rgStartNewKcp(st, in, h, [&](const cf::KrsHead& head) {
    return cf::krsIsStructured(head.TypeMesh) && head.NX == o.NX && head.NY == o.NY &&
           head.NZ == o.NZ && head.NoPHI == static_cast<std::int32_t>(nv) && head.NoUSERSCAL >= 0 &&
           head.NoDevReals >= 0;
  });
  // the records hold at least 4 bytes a value in either form: a file too short for them is
  // refused before the field is sized by its counts
  const std::size_t n = fieldSize(o.NX, o.NY, o.NZ, nv);
  const std::int64_t left = cf::bytesLeft(in);
  if (left < 0 || static_cast<std::uint64_t>(left) < 4 * static_cast<std::uint64_t>(n))
    rgError(st, broken);
  allocateField(st, st.stf_i, o.NX, o.NY, o.NZ, nv, "Мало памяти для старых KGR-массивов!");
  cf::KrsUnitIn r(in, oldbin);
  const std::size_t N = n / std::max<std::size_t>(nv, 1);
  for (std::size_t v = 0; v < nv; ++v)
    if (!cf::krsReadVariable(r, h.Head, std::span<float>(st.stf_i).subspan(v * N, N)))
      rgError(st, broken);
  in.close();
}

void rgRepeatPlane(RgRun& st) {
  rgSay(st, "Интерполяция Ф-переменных...");
  const RgOldGrid& o = st.og;
  const RgNewGrid& g = st.ng;
  const std::size_t oNX = static_cast<std::size_t>(o.NX),
                    oNXY = oNX * static_cast<std::size_t>(o.NY);
  const std::size_t oN = oNXY * static_cast<std::size_t>(o.NZ);
  const std::size_t NX = static_cast<std::size_t>(g.NX), NY = static_cast<std::size_t>(g.NY),
                    NZ = static_cast<std::size_t>(g.NZ);
  const std::size_t N = NX * NY * NZ;
  // the old indices of new (i, j, k) from 0: 0 along the axis the old run lacks
  const bool keepI = st.PlaneKind != 1, keepJ = st.PlaneKind != 2, keepK = st.PlaneKind != 3;
  for (std::size_t v = 0; v < st.NewVars.size(); ++v) {
    const std::int32_t P = st.VarMap[v];
    float* to = st.stf_o.data() + v * N;
    if (P == 0) {
      std::fill_n(to, N, 0.0f);
      continue;
    }
    const float* from = st.stf_i.data() + static_cast<std::size_t>(P - 1) * oN;
    for (std::size_t k = 0; k < NZ; ++k)
      for (std::size_t j = 0; j < NY; ++j) {
        const float* row = from + (keepK ? k : 0) * oNXY + (keepJ ? j : 0) * oNX;
        float* out = to + k * NX * NY + j * NX;
        if (keepI) {
          std::copy_n(row, NX, out);
        } else {
          std::fill_n(out, NX, row[0]);
        }
      }
  }
}

void rgWriteKcp(RgRun& st) {
  rgSay(st, "Запись нового KCP файла...");
  const std::string name = rgFile(st.NewCase, "_inter.kcp");
  cf::KrsUnitOut w(st.kcpOut, st.NewIsBin);
  const std::size_t N = static_cast<std::size_t>(cf::krsVariableSize(st.newHead));
  bool done = true;
  for (std::size_t v = 0; done && v < st.NewVars.size(); ++v)
    done = cf::krsWriteVariable(w, st.newHead, std::span<const float>(st.stf_o).subspan(v * N, N));
  // the solver's own structured restart ends here: its reader refuses anything after it
  done = st.kcpOut.close() && done;
  if (!done) rgError(st, "Сбой при записи нового KCP файла " + name);
}

}  // namespace stru

void rgStructuredRun(RgRun& st) {
  stru::rgReadKgr(st, true);
  stru::rgReadKgr(st, false);
  stru::rgReadOldKcp(st);
  stru::rgRepeatPlane(st);
  stru::rgWriteKcp(st);
  rgFreeArrays(st);
}

}  // namespace regrid
