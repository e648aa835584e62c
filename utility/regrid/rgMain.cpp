// regrid's run: the command line, the file checks, the variable tables and their map, the old
// restart and the writing of the new restart and order files, the stop on error.
#include <algorithm>
#include <new>
#include <string>

#include "casefile/cord.h"
#include "casefile/kcpfiles.h"
#include "casefile/kphi.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "utility/regrid/regrid.h"

namespace regrid {

namespace {

constexpr std::size_t kArgLen = 256;   // an argument
constexpr std::size_t kPathLen = 128;  // a case path
constexpr std::size_t kAddswLen = 32;  // the text after -addsw:

// s cut to n bytes, under the Linux rules at a whole character.
std::string cut(const RgRun& st, std::string_view s, std::size_t n) {
  return std::string(
      s.substr(0, st.au.os == ut::OsRule::Win ? std::min(s.size(), n) : os::utf8_cutbytes(s, n)));
}

// The path of a key -i: or -o:: its characters 4 onward, at most 128 bytes.
std::string casePath(const RgRun& st, std::string_view arg) {
  // The start is held to the length of the argument, because substr throws beyond the end.
  // "-i:run/a  " gives "run/a".
  return ft::trimr(cut(st, arg.substr(std::min<std::size_t>(3, arg.size())), kPathLen));
}

// rgRun calls this before it opens a grid or makes an output, so an absent file stops the run with
// its name and nothing written.
void need(RgRun& st, const std::string& name) {
  if (!ut::isfileexists(name)) rgError(st, "Отсутствует файл " + name);
}

// The form of a grid file by its typed header: binary or text; anything else stops.
bool gridForm(RgRun& st, const std::string& name) {
  int kind = 0;
  std::string ftype, version;
  ut::checkafile(name, kind, ftype, version);
  if (kind == 0) rgError(st, "Неверная структура файла " + name);
  return kind == 1;
}

// The new restart's header from the old one's, record by record.
bool copyHeader(RgRun& st, const cf::KrsHeader& h) {
  std::string kind = h.Kind;
  // Only the form letter at index 1 changes; the rest of the kind text stays that of the old
  // restart.
  kind[1] = st.NewIsBin ? 'B' : 'T';
  // Items not replaced below keep their old values. The replaced ones must agree with st.newHead
  // in rgStartNewKcp, which later governs the writing of the variables.
  std::array<std::int32_t, cf::kKrsHeadItems> items = cf::krsHeadItems(h.Head);
  items[2] = st.ng.NX;
  items[3] = st.ng.NY;
  items[4] = std::abs(st.ng.NZ);
  items[5] = st.ng.NoCells;
  items[6] = st.ng.NoNodes;
  items[7] = static_cast<std::int32_t>(st.NewVars.size());
  const std::array<float, 2> step = {h.dTime, h.NextSaveTime};
  const std::vector<float> flags(st.NewVars.size(), 1.0f);
  cf::KrsUnitOut w(st.kcpOut, st.NewIsBin);
  // The chain is the order of the records, and the first failed write ends it. The last two
  // records are optional: they are written only when the old header has such values.
  return w.chars(kind) && w.chars(h.TimeText) && w.real(h.Time) && w.ints(items) && w.reals(step) &&
         w.reals(flags) && (h.Dev.empty() || w.reals(h.Dev)) &&
         (h.Head.NoUSERSCAL == 0 || w.reals(h.UserScal));
}

// The old restart's counts are those of the old grid and case.
bool fitsOldCase(const RgRun& st, const cf::KrsHead& h) {
  // These counts size the reads that follow: f_i is filled in blocks of og.NoCells, one per old
  // variable. The two last counts must not be negative before the rest of the header is read by
  // them.
  return !cf::krsIsStructured(h.TypeMesh) && h.DataMode == 1 && h.NoCELLS == st.og.NoCells &&
         h.NoPHI == static_cast<std::int32_t>(st.OldVars.size()) && h.NoUSERSCAL >= 0 &&
         h.NoDevReals >= 0;
}

// Adds the old values of variable v (from 1) to the layer statistics of -addsw.
void addLayerValues(RgRun& st, std::size_t v, std::vector<double>& sums) {
  const RgOldGrid& g = st.og;
  const std::size_t N = static_cast<std::size_t>(g.NoCells), H = static_cast<std::size_t>(g.H);
  // Variables count from 1 and their blocks from 0: with N = 1000, variable 3 starts at 2000. The
  // layer blocks below follow the same rule with H.
  const float* f = st.f_i.data() + (v - 1) * N;
  double* mx = st.f_oz_max.data() + (v - 1) * H;
  double* sum = sums.data() + (v - 1) * H;
  for (std::size_t c = 0; c < N; ++c) {
    // Layers count from 1 too, so a cell must have got its layer, 1 to H, before this runs.
    const std::size_t L = static_cast<std::size_t>(g.cells_i[c].layer - 1);
    mx[L] = std::max(mx[L], static_cast<double>(f[c]));
    sum[L] += f[c];
  }
}

// The layer means of -addsw from the sums: an empty layer has the mean 0.
void layerMeans(RgRun& st, const std::vector<double>& sums) {
  const std::size_t H = static_cast<std::size_t>(st.og.H);
  for (std::size_t v = 0; v < st.OldVars.size(); ++v)
    for (std::size_t L = 0; L < H; ++L) {
      // The divisor is the length of the layer's cell list. Four cells with the sum 6 give 1.5,
      // and the test for zero avoids a division by zero.
      const std::size_t count = st.og.CellsZ_ID[L].size();
      st.f_oz_mid[v * H + L] = count > 0 ? sums[v * H + L] / static_cast<double>(count) : 0.0;
    }
}

// The old gradients: per old variable the components along the axes of more than one column.
void readGradients(RgRun& st) {
  rgSay(st, "Чтение старого KCGRAD файла...");
  const std::string name = cf::kcpGradName(st.OldCase);
  const auto fail = [&] {
    rgError(st, "Сбой или неверная структура старого KCPGRAD файла " + name);
  };
  os::Unit u;
  cf::KcpHead head;
  // The file must open before its head is read, and its counts must match the old grid and
  // variable table before any cells are read into grad_i.
  if (ut::open_binary_file(u, name, false) == 0 || !cf::kcpGradReadHead(u, head) ||
      head.NoCELLS != st.og.NoCells || head.NoPHI != static_cast<std::int32_t>(st.OldVars.size()))
    fail();
  const std::size_t N = static_cast<std::size_t>(st.og.NoCells);
  const std::array<bool, 3> axes = cf::kcpGradAxes(st.og.NX, st.og.NY, st.og.H);
  for (std::size_t v = 0; v < st.OldVars.size(); ++v)
    for (std::size_t a = 0; a < 3; ++a)
      if (axes[a] && !cf::kcpReadCells(u, std::span<float>(st.grad_i[a]).subspan(v * N, N))) fail();
}

}  // namespace

std::string rgFile(std::string_view casePath, std::string_view ext) {
  return ft::trimr(casePath) + std::string(ext);
}

void rgSay(const RgRun& st, std::string_view text) {
  std::string line = " ";
  // The message texts are UTF-8, so they are converted to CP1251 for the Windows rules.
  if (st.au.os == ut::OsRule::Win)
    line += os::utf8_to_cp1251(text);
  else
    line += text;
  ut::writeconsole(st.au.os, line);
}

void rgFreeArrays(RgRun& st) {
  // The case paths, the options and kcpMade are left alone: rgError still needs NewCase and
  // kcpMade after this call to remove the new restart.
  st.og = RgOldGrid{};
  st.ng = RgNewGrid{};
  st.f_i = {};
  st.grad_i = {};
  st.f_o = {};
  st.f_oz_max = {};
  st.f_oz_mid = {};
  st.stf_i = {};
  st.stf_o = {};
}

void rgError(RgRun& st, std::string_view message) {
  rgSay(st, "*Ошибка: " + std::string(message));
  rgSay(st, "Для окончания нажмите ENTER...");
  rgFreeArrays(st);
  // a restart without its order file, or half written, would be taken for a whole one by the
  // script that runs next (a .sord that failed is left by no one)
  if (st.kcpMade) {
    // The unit is closed before the deletion, since Windows may refuse to delete a file that is
    // still open.
    st.kcpOut.close();
    ut::delete_file(rgFile(st.NewCase, "_inter.kcp"));
    st.kcpMade = false;
  }
  // The throw unwinds to RegridMain, which turns the code 1 into the program's status; a caller of
  // rgRun gets the exception itself.
  throw ft::StopError(1, "regrid: " + std::string(message));
}

void rgArguments(RgRun& st, const std::vector<std::string>& args) {
  // Keys may stand in any order, and a repeated -i:, -o: or -addsw: replaces the earlier value.
  // Arguments that match no key are passed over without a message.
  for (const std::string& given : args) {
    std::string a = cut(st, given, kArgLen);
    // A leading slash becomes a dash, so "/i:run/a" is read as "-i:run/a"; later slashes stay.
    if (!a.empty() && a[0] == '/') a[0] = '-';
    const std::string_view s(a);
    bool addsw = false;
    if (s.starts_with("-")) {
      const std::string_view key = s.substr(1);
      if (key.starts_with("i:")) st.OldCase = casePath(st, s);
      if (key.starts_with("o:")) st.NewCase = casePath(st, s);
      // Only the start of the key is compared, so every key that begins with "d" sets this flag.
      if (key.starts_with("d")) st.IsDebug = true;
      if (key.starts_with("outz:last")) st.IsPeriodicZ = false;
      if (key.starts_with("addsw:")) {
        addsw = true;
        st.IsAddSW = true;
        // Seven is the length of "-addsw:", so "-addsw:0.5" leaves "0.5". A text that the format
        // cannot read stops the run, and OffCentre is set only after a good read.
        const std::string value(s.substr(std::min<std::size_t>(7, s.size()), kAddswLen));
        float v = 0;
        const ft::FRef out[] = {&v};
        if (ft::fread("(g14.6)", value, out) != ft::FReadStatus::Ok)
          rgError(st, "Ошибочное значение в ключе -addsw:");
        st.OffCentre = v;
        rgSay(st, ft::fwrite("(a,1pg12.5)", {"addSW: OffCentre=", st.OffCentre}));
      }
    }
    // Characters 1 to 6 alone are compared, whatever stands before or after them; the length test
    // keeps substr within the argument.
    if (!addsw && s.size() > 1 && s.substr(1, 6) == "stru3D") st.IsStru3D = true;
  }
}

std::int32_t rgFindVar(std::string_view name, const std::vector<std::string>& table,
                       ut::OsRule os) {
  // The first match wins, so a name that occurs twice maps to its earlier place.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (ut::comparestr(name, table[i], os)) return static_cast<std::int32_t>(i + 1);
  return 0;
}

void rgReadKphi(RgRun& st, bool isnew) {
  rgSay(st, isnew ? "Чтение нового KPHI..." : "Чтение старого KPHI...");
  const std::string name = rgFile(isnew ? st.NewCase : st.OldCase, ".kphi");
  os::Unit u;
  cf::KphiFile f;
  if (ut::open_binary_file(u, name, false) == 0 || !cf::readKphi(u, f))
    rgError(st, "Неверная структура файла " + name);
  std::vector<std::string>& table = isnew ? st.NewVars : st.OldVars;
  // A table filled before is emptied, so reading again does not append. The order of the names
  // then fixes the block of each variable in the field arrays.
  table.clear();
  for (const cf::KphiField& v : f.phi) table.push_back(v.name);
}

void rgMapVariables(RgRun& st) {
  st.VarMap.assign(st.NewVars.size(), 0);
  for (std::size_t i = 0; i < st.NewVars.size(); ++i) {
    const std::string& name = st.NewVars[i];
    std::int32_t m = rgFindVar(name, st.OldVars, st.au.os);
    // TS falls back on the old TG: with the old table VX, TG the new TS gets 2. When TG is absent
    // as well, the map holds 0 and no warning is printed, unlike for other names.
    if (m == 0 && ut::comparestr(name, "TS", st.au.os)) {
      m = rgFindVar("TG", st.OldVars, st.au.os);
    } else if (m == 0) {
      rgSay(st, "Предупреждение: Ф-переменная " + ft::trimr(name) +
                    " отсутствует во входном варианте!");
    }
    st.VarMap[i] = m;
  }
}

bool rgReadKgrHeader(RgRun& st, os::Unit& u, bool isbin, cf::KgrHeader& h) {
  if (!cf::readKgrHeader(u, h, isbin)) return false;
  // A mesh type of 2 or less counts as structured. With -stru3D this test lets any type through.
  if (h.TypeMesh <= 2 && !st.IsStru3D)
    rgError(st, "Для работы со структурной сеткой нужен ключ \"-stru3D\" !");
  return true;
}

bool rgStartNewKcp(RgRun& st, os::Unit& in, cf::KrsHeader& h,
                   const std::function<bool(const cf::KrsHead&)>& fits) {
  rgSay(st, "Чтение старого KCP файла...");
  const std::string oldName = rgFile(st.OldCase, ".kcp");
  const std::string newName = rgFile(st.NewCase, "_inter.kcp");
  const int form = cf::krsOpen(in, oldName);
  if (form == 0) rgError(st, "Неверная структура файла " + oldName);
  // The old restart has been opened by now, so a bad one stops the run before an earlier _inter
  // file is deleted.
  ut::delete_file(newName);
  // From here on kcpMade makes rgError delete the file. It stays true after rgWriteKcp has closed
  // it, so a later failure in rgWriteSord removes the finished restart as well.
  st.kcpMade = st.NewIsBin ? st.kcpOut.open_binary(newName, os::OpenStatus::Replace)
                           : st.kcpOut.open_text(newName, os::OpenStatus::Replace);
  if (!st.kcpMade) rgError(st, "Сбой при записи нового KCP файла " + newName);
  cf::KrsUnitIn r(in, form == 1);
  // The order matters: fits sees the counts from the first part of the header before the second
  // part is read, and a mismatch ends the reading there.
  if (!cf::krsReadHeadStart(r, h) || !fits(h.Head) || !cf::krsReadHeadRest(r, h))
    rgError(st, "Неверная структура старого KCP файла " + oldName);
  if (!copyHeader(st, h)) rgError(st, "Сбой при записи нового KCP файла " + newName);
  // The old head with the new grid's counts, the same values as copyHeader wrote; rgWriteKcp
  // passes it with each variable.
  st.newHead = h.Head;
  st.newHead.NX = st.ng.NX;
  st.newHead.NY = st.ng.NY;
  st.newHead.NZ = std::abs(st.ng.NZ);
  st.newHead.NoCELLS = st.ng.NoCells;
  st.newHead.NoNodes = st.ng.NoNodes;
  st.newHead.NoPHI = static_cast<std::int32_t>(st.NewVars.size());
  return form == 1;
}

void rgReadOldKcp(RgRun& st) {
  os::Unit in;
  cf::KrsHeader h;
  const bool oldbin =
      rgStartNewKcp(st, in, h, [&](const cf::KrsHead& head) { return fitsOldCase(st, head); });
  const std::string broken = "Неверная структура старого KCP файла " + rgFile(st.OldCase, ".kcp");
  // The header has already been read from this unit, so reading goes on at the first variable.
  cf::KrsUnitIn r(in, oldbin);

  std::vector<double> sums;
  if (st.IsAddSW)
    rgAllocate(st, "Мало памяти для F_OZ_-массивов!", [&] {
      const std::size_t n = static_cast<std::size_t>(st.og.H) * st.OldVars.size();
      // The maxima start far below zero, so negative values can raise them. A layer without cells
      // keeps -1e20, while its mean becomes 0.
      st.f_oz_max.assign(n, -1e20);
      st.f_oz_mid.assign(n, 0.0);
      sums.assign(n, 0.0);
    });
  const std::size_t N = static_cast<std::size_t>(st.og.NoCells);
  for (std::size_t v = 1; v <= st.OldVars.size(); ++v) {
    // f_i must already hold NoCells values for each old variable, because subspan does not enlarge
    // it. The file's variables are taken in the order of the .kphi table.
    if (!cf::krsReadVariable(r, h.Head, std::span<float>(st.f_i).subspan((v - 1) * N, N)))
      rgError(st, broken);
    if (st.IsAddSW) addLayerValues(st, v, sums);
  }
  // Means can be formed only now, when the sums of all variables are complete.
  if (st.IsAddSW) layerMeans(st, sums);
  in.close();
  readGradients(st);
}

void rgWriteKcp(RgRun& st) {
  rgSay(st, "Запись нового KCP файла...");
  const std::string name = rgFile(st.NewCase, "_inter.kcp");
  cf::KrsUnitOut w(st.kcpOut, st.NewIsBin);
  const std::size_t N = static_cast<std::size_t>(st.ng.NoCells);
  bool done = true;
  for (std::size_t v = 0; done && v < st.NewVars.size(); ++v)
    done = cf::krsWriteVariable(w, st.newHead, std::span<const float>(st.f_o).subspan(v * N, N));
  // no face fluxes
  done = done && w.ints(std::array<std::int32_t, 1>{0});
  // close stands first so that it runs even after a failed write. A failed close also counts, as
  // the last data may reach the file only then.
  done = st.kcpOut.close() && done;
  if (!done) rgError(st, "Сбой при записи нового KCP файла " + name);
}

void rgWriteSord(RgRun& st) {
  rgSay(st, "Запись нового SORD файла...");
  const std::string cord = rgFile(st.NewCase, ".cord"), sord = rgFile(st.NewCase, "_inter.sord");
  ut::delete_file(sord);
  // rgError does not return, so a failed case cannot run into the next one.
  switch (cf::copySord(cord, sord, st.ng.NoCells, kSordKind, kSordPiece)) {
    case cf::SordCopy::Done:
      return;
    case cf::SordCopy::BadCord:
      rgError(st, "Ошибка работы с файлом = " + cord);
    case cf::SordCopy::BadSord:
      rgError(st, "Ошибка работы с файлом = " + sord);
  }
}

void rgRun(RgRun& st, const std::vector<std::string>& args) {
  // This comes first because rgSay chooses the text encoding by st.au.os.
  ut::initutil(st.au);
  rgSay(st, "regrid: Утилита переинтерполяции файла рестарта LES/3D расчетов, ver. (04.07.2022)");
  if (args.size() < 2) rgError(st, "Не указан ключи -i: и -o:");
  rgArguments(st, args);
  // "?" is the initial value, so finding it here means that the key was not given.
  if (st.OldCase == "?") rgError(st, "Не указан ключ -i:");
  need(st, rgFile(st.OldCase, ".kgr"));
  need(st, rgFile(st.OldCase, ".kcp"));
  need(st, rgFile(st.OldCase, ".kphi"));
  if (st.NewCase == "?") rgError(st, "Не указан ключ -o:");
  need(st, rgFile(st.NewCase, ".kgr"));
  need(st, rgFile(st.NewCase, ".kphi"));
  // The forms are needed early: NewIsBin decides whether the new restart is opened as binary or as
  // text, and which letter its kind record gets.
  st.OldIsBin = gridForm(st, rgFile(st.OldCase, ".kgr"));
  st.NewIsBin = gridForm(st, rgFile(st.NewCase, ".kgr"));
  rgReadKphi(st, true);
  rgReadKphi(st, false);
  // The map needs both tables, so it follows the two reads.
  rgMapVariables(st);
  if (st.IsStru3D) {
    rgStructuredRun(st);
  } else {
    // Both grids come before the old restart: its counts are checked against the old grid, and the
    // new header takes its counts from the new one. The interpolation then needs the old fields
    // and gradients, and both outputs come last.
    rgReadKgr(st, true);
    rgReadKgr(st, false);
    rgReadOldKcp(st);
    // The counters start from zero even when the caller hands in a state that was used before.
    st.counters = RgCounters{};
    rgInterpolate(st);
    rgPrintWarnings(st);
    rgWriteKcp(st);
    rgWriteSord(st);
    rgFreeArrays(st);
  }
  rgSay(st, "*ОК: Переинтерполяция окончена.");
  rgSay(st, "Для окончания нажмите ENTER...");
}

int RegridMain(const std::vector<std::string>& args) {
  RgRun st;
  try {
    rgRun(st, args);
  } catch (const ft::StopError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace regrid
