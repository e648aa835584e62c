#include "utility/restartdiff/restartdiff.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <span>

#include "casefile/typedopen.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"

namespace restartdiff {

namespace {

constexpr std::size_t kCaseLen = 128;   // -1:, -2:
constexpr std::size_t kTagLen = 8;      // -3:, -t:
constexpr std::size_t kFolderLen = 20;  // -d:

// The value of a key: the argument's characters 4 onward, at most n characters, without
// trailing blanks.
std::string value(const RdRun& st, std::string_view arg, std::size_t n) {
  return ft::trimr(ut::firstchars(arg.substr(std::min<std::size_t>(3, arg.size())), n, st.au.os));
}

void need(RdRun& st, const std::string& name) {
  if (!ut::isfileexists(name)) writeerr(st, "Отсутствует файл " + name);
}

// The output is one of the inputs (by any path to it).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The counts of the second file's header that must equal the first's: values per variable,
// variables, flow-development values, user scalars and saved user variables.
bool sameCounts(const cf::KrsHead& a, const cf::KrsHead& b) {
  return cf::krsVariableSize(a) == cf::krsVariableSize(b) && a.NoPHI == b.NoPHI &&
         a.NoDevReals == b.NoDevReals && a.NoUSERSCAL == b.NoUSERSCAL &&
         a.NoSavedUSER == b.NoSavedUSER;
}

// The output's header but its user scalars: the first file's with the time text and the time
// of -3:.
bool writeHead(RdRun& st) {
  const cf::KrsHeader& h = st.head1;
  std::string text = st.Tag3.substr(0, cf::kKrsTimeTextLen);
  text.resize(cf::kKrsTimeTextLen, ' ');
  float time = 0;
  if (!ut::strtoreal(ft::trim(st.Tag3), time)) time = 0;
  const std::array<float, 2> step = {h.dTime, h.NextSaveTime};
  cf::KrsUnitOut w(st.out, st.outIsBin);
  return w.chars(h.Kind) && w.chars(text) && w.real(time) && w.ints(cf::krsHeadItems(h.Head)) &&
         w.reals(step) && w.reals(h.Relax) && (h.Head.NoDevReals <= 0 || w.reals(h.Dev));
}

// The values of a file after its header: nrec records of N values. A binary file is mapped
// and its values taken where they lie (its bytes are those of one array per record whatever the
// layout of a structured record); a text file is read into own. Null on a short file.
const float* takeValues(cf::KrsUnitIn& r, os::Unit& in, bool isbin, const cf::KrsHead& h,
                        std::size_t N, std::size_t nrec, os::MappedFile& map,
                        std::unique_ptr<float[]>& own) {
  if (isbin && std::endian::native == std::endian::little) {
    const long at = std::ftell(in.file());
    if (at < 0 || !map.open(in.name())) return nullptr;
    return cf::krsBinaryRecords({map.data(), map.size()}, static_cast<std::size_t>(at), h, nrec);
  }
  own = std::make_unique_for_overwrite<float[]>(nrec * N);
  for (std::size_t k = 0; k < nrec; ++k)
    if (!cf::krsReadVariable(r, h, std::span<float>(own.get() + k * N, N))) return nullptr;
  return own.get();
}

// Variable v (from 0) of the second file (b) against the first's: Ferr and the line; the
// values to write (out) are the deviations, with -phi b's.
void compare(RdRun& st, std::size_t v, std::span<const float> b, std::span<float> out) {
  const double m = st.FMIDLE[v];
  const float* a = st.phi1 + v * b.size();
  double err = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float R = rdDeviation(a[i], b[i], m);
    err = std::max(err, static_cast<double>(std::fabs(R)));
    out[i] = st.IsPhi ? b[i] : R;
  }
  st.Ferr[v] = err;
  st.compared += static_cast<std::int64_t>(b.size());
  rdSay(st, "PHI(" + ft::trim(ut::inttostr(static_cast<std::int32_t>(v + 1))) + "): FMIDLE= " +
                ft::trim(ut::doubletostr(m)) + " Ferr = " + ft::trim(ut::doubletostr(err)) + " %");
}

bool writeVariable(cf::KrsUnitOut& w, bool isbin, const cf::KrsHead& h, std::span<const float> v) {
  return isbin ? w.reals(v) : cf::krsWriteVariable(w, h, v);
}

}  // namespace

void rdSay(const RdRun& st, std::string_view text) {
  std::string line = " ";
  line += ut::tooltext(st.au.os, text);
  ut::writeconsole(st.au.os, line);
}

[[noreturn]] void writeerr(RdRun& st, std::string_view message) {
  rdSay(st, "*Ошибка: " + std::string(message));
  rdSay(st, "Для окончания нажмите ENTER...");
  // a half-written results file would be read as a whole one
  if (st.outMade) {
    st.out.close();
    ut::delete_file(rdOutputName(st));
    st.outMade = false;
  }
  throw ft::StopError(1, "restartdiff: " + std::string(message));
}

void rdArguments(RdRun& st, const std::vector<std::string>& args) {
  for (const std::string& given : args) {
    std::string a = given;
    if (!a.empty() && a[0] == '/') a[0] = '-';
    if (!a.starts_with("-")) continue;
    const std::string_view key = std::string_view(a).substr(1);
    if (key.starts_with("1:")) st.Case1 = value(st, a, kCaseLen);
    if (key.starts_with("2:")) st.Case2 = value(st, a, kCaseLen);
    if (key.starts_with("3:")) {
      st.Tag3 = value(st, a, kTagLen);
      st.Has3 = true;
    }
    if (key.starts_with("kcp")) st.IsKcp = true;
    if (key.starts_with("phi")) st.IsPhi = true;
    if (key.starts_with("d:")) st.Folder = value(st, a, kFolderLen);
    if (key.starts_with("t:")) st.Tag = value(st, a, kTagLen);
  }
}

std::string rdInputName(const RdRun& st, bool first) {
  const std::string& c = first ? st.Case1 : st.Case2;
  return st.Folder + st.au.dl + c + (st.IsKcp ? ".kcp" : st.Tag + ".krs");
}

std::string rdOutputName(const RdRun& st) {
  return st.Folder + st.au.dl + st.Case1 + st.Tag3 + ".krs";
}

void readkrs(RdRun& st, bool first) {
  const std::string name = rdInputName(st, first);
  const bool results = !st.IsKcp;
  if (first && results) {
    // the output takes the form of the first file's kind record
    int kind = 0;
    std::string ftype, version;
    ut::checkafile(name, kind, ftype, version);
    st.outIsBin = kind != 2;
    const std::string out = rdOutputName(st);
    ut::delete_file(out);
    st.outMade = st.outIsBin ? st.out.open_binary(out, os::OpenStatus::Replace)
                             : st.out.open_text(out, os::OpenStatus::Replace);
    if (!st.outMade) writeerr(st, "Ошибка при записи файла " + out);
  }
  rdSay(st, (first ? "Чтение первого Res = " : "Чтение второго Res = ") + name);
  const std::string broken = "Неверная структура файла " + name;
  os::Unit in;
  const int form = cf::krsOpen(in, name);
  if (form == 0) writeerr(st, broken);
  cf::KrsUnitIn r(in, form == 1);
  cf::KrsHeader h;
  if (!cf::krsReadHeadStart(r, h) || h.Head.NoPHI < 0 || h.Head.NoSavedUSER < 0 ||
      (!first && !sameCounts(st.head1.Head, h.Head)) || !cf::krsReadHeadRest(r, h))
    writeerr(st, broken);
  // the values take at least 4 bytes each in either form: counts the file cannot hold are
  // refused before anything is sized by them
  // (the second file's saved user variables pass into the output too)
  const std::int64_t n = cf::krsVariableSize(h.Head);
  const auto nv = static_cast<std::size_t>(h.Head.NoPHI);
  const std::size_t users = results && !first ? static_cast<std::size_t>(h.Head.NoSavedUSER) : 0;
  const std::int64_t left = cf::bytesLeft(in);
  if (left < 0 || static_cast<long double>(n) * static_cast<long double>(nv + users) * 4 > left)
    writeerr(st, broken);
  const std::size_t N = static_cast<std::size_t>(n);
  const bool isbin = form == 1;
  try {
    if (first) {
      st.phi1 = takeValues(r, in, isbin, h.Head, N, nv, st.map1, st.own1);
      if (st.phi1 == nullptr) writeerr(st, broken);
      st.n = n;
      st.FMIDLE.assign(nv, 0.0);
      st.Ferr.assign(nv, 0.0);
      for (std::size_t v = 0; v < nv; ++v) {
        double sum = 0;
        for (const float x : std::span<const float>(st.phi1 + v * N, N)) sum += std::fabs(x);
        if (n > 0) st.FMIDLE[v] = sum / static_cast<double>(n);
      }
      st.head1 = std::move(h);
      if (results && !writeHead(st)) writeerr(st, "Ошибка при записи файла " + rdOutputName(st));
      return;
    }
    // with the second file's values its saved user variables, written as they are after the
    // deviations (the user scalars come first, the last record of the header)
    os::MappedFile map;
    std::unique_ptr<float[]> own;
    const float* phi2 = takeValues(r, in, isbin, h.Head, N, nv + users, map, own);
    if (phi2 == nullptr) writeerr(st, broken);
    std::vector<float> out(N);
    cf::KrsUnitOut w(st.out, st.outIsBin);
    bool done = !results || h.Head.NoUSERSCAL <= 0 || w.reals(h.UserScal);
    rdSay(st, "==== Максимальные Отклонения в % =======");
    for (std::size_t v = 0; v < nv; ++v) {
      compare(st, v, std::span<const float>(phi2 + v * N, N), out);
      if (results) done = done && writeVariable(w, st.outIsBin, h.Head, out);
    }
    st.map1.close();
    st.own1.reset();
    if (st.compared == 0) writeerr(st, "Нет данных для сравнения");
    if (!results) return;
    for (std::size_t k = nv; done && k < nv + users; ++k)
      done = writeVariable(w, st.outIsBin, h.Head, std::span<const float>(phi2 + k * N, N));
    done = st.out.close() && done;
    if (!done) writeerr(st, "Ошибка при записи файла " + rdOutputName(st));
    st.outMade = false;
  } catch (const std::bad_alloc&) {
    writeerr(st, "Мало памяти для массива значений файла " + name);
  }
}

void rdRun(RdRun& st, const std::vector<std::string>& args) {
  ut::initutil(st.au);
  rdSay(st, "restartdiff: Утилита Сравнения файлов результатов, ver. 1.0");
  rdArguments(st, args);
  if (st.Case1.empty()) writeerr(st, "Не указан ключ -1:");
  need(st, rdInputName(st, true));
  if (st.Case2.empty()) writeerr(st, "Не указан ключ -2:");
  need(st, rdInputName(st, false));
  if (!st.Has3) writeerr(st, "Не указан ключ -3:");
  if (!st.IsKcp) {
    const std::string out = rdOutputName(st);
    for (const bool first : {true, false})
      if (sameFile(out, rdInputName(st, first)))
        writeerr(st, "Выходной файл совпадает с входным: " + out);
  }
  readkrs(st, true);
  readkrs(st, false);
  rdSay(st, "*ОК: Сравнение результатов окончено.");
}

int RestartdiffMain(const std::vector<std::string>& args) {
  RdRun st;
  try {
    rdRun(st, args);
  } catch (const ft::StopError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace restartdiff
