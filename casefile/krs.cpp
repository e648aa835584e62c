/*
 * Holds the parts of the KRS format that do not depend on the transfer type: the header's integer
 * order, file names, record layout, byte offsets and the unit-backed transfers. The templates in
 * the header call these to write or read a file in sequence. The offset functions and
 * krsBinaryRecords serve the other route, direct access to the bytes of a binary file. Both routes
 * take the size of a variable from krsVariableSize, so a change there affects sequential and
 * mapped reading alike.
 */
#include "casefile/krs.h"

#include <bit>

#include "casefile/meshkind.h"
#include "casefile/typedopen.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"

namespace cf {

std::array<std::int32_t, kKrsHeadItems> krsHeadItems(const KrsHead& h) {
  return {h.TypeMesh, h.DataMode,    h.NX,         h.NY,         h.NZ,    h.NoCELLS,  h.NoNodes,
          h.NoPHI,    h.NoSavedUSER, h.NoUSERSCAL, h.NoDevReals, h.iTIME, h.SaveCount};
}

// Must mirror krsHeadItems position for position. Indices here start at 0 while the format counts
// items from 1, so NoPHI, item 8, is i[7].
KrsHead krsHeadFromItems(std::span<const std::int32_t, kKrsHeadItems> i) {
  KrsHead h;
  h.TypeMesh = i[0];
  h.DataMode = i[1];
  h.NX = i[2];
  h.NY = i[3];
  h.NZ = i[4];
  h.NoCELLS = i[5];
  h.NoNodes = i[6];
  h.NoPHI = i[7];
  h.NoSavedUSER = i[8];
  h.NoUSERSCAL = i[9];
  h.NoDevReals = i[10];
  h.iTIME = i[11];
  h.SaveCount = i[12];
  return h;
}

bool krsIsStructured(std::int32_t TypeMesh) {
  return isStructured(meshKind(TypeMesh));
}

std::string krsKindRecord(bool isbin) {
  return ft::atheader(kKrsTag, isbin);
}

std::string krsTimeText(float t) {
  // The format is static, so it is built on the first call and reused afterwards.
  static const ft::FFormat f("(g12.5)");
  const ft::FArg arg(t);
  return ft::fwrite(f, std::span<const ft::FArg>(&arg, 1));
}

std::string krsResultsName(std::string_view caseName, std::int32_t SaveCount) {
  // Every counter keeps all its digits: a fixed six-digit field would give one name of
  // asterisks to every counter above 999999, and each such save would replace the last.
  return ft::trimr(caseName) + std::to_string(SaveCount) + ".krs";
}

std::string krsFinalName(std::string_view caseName) {
  return ft::trimr(caseName) + "0.krs";
}

std::string krsRestartName(std::string_view caseName) {
  return ft::trimr(caseName) + ".kcp";
}

std::string krsCompanionName(std::string_view start, std::string_view ext) {
  const std::string name = ft::trimr(start);
  const std::size_t from = ft::lastcomponent(name);
  const std::size_t dot = name.rfind('.');
  // A dot before the last component belongs to a directory and is no extension: "out.d/run" stays
  // whole, while "out.d/run.krs" is cut to "out.d/run".
  const std::string stem = dot != std::string::npos && dot >= from ? name.substr(0, dot) : name;
  return stem + std::string(ext);
}

std::string krsSordName(std::string_view start, bool results, std::int32_t SaveCount) {
  std::string stem = krsCompanionName(start, "");
  const std::string digits = std::to_string(SaveCount);
  const std::size_t from = ft::lastcomponent(stem);
  // The strict comparison leaves at least one character of the name: with SaveCount 25, "run25"
  // becomes "run" but "25" stays "25".
  if (results && stem.size() > from + digits.size() && stem.ends_with(digits))
    stem.resize(stem.size() - digits.size());
  return stem + ".sord";
}

KrsStkLayout krsStkLayout(std::int32_t NX, std::int32_t NY, std::int32_t NZ, bool planes) {
  if (planes) return {KrsStkRecords::Planes, std::int64_t{NX} * NY, NZ};
  // With NX = 1, lines along X would hold one value each: a 1 x 20 x 30 grid gives 30 records of
  // 20 values here instead of 600 records of one.
  if (NX == 1) return {KrsStkRecords::YLines, NY, NZ};
  return {KrsStkRecords::XLines, NX, std::int64_t{NY} * NZ};
}

std::int64_t krsVariableSize(const KrsHead& h) {
  if (krsIsStructured(h.TypeMesh)) {
    if (h.NX < 0 || h.NY < 0 || h.NZ < 0) return 0;
    return std::int64_t{h.NX} * h.NY * h.NZ;
  }
  return std::max(h.DataMode == 2 ? h.NoNodes : h.NoCELLS, 0);
}

std::int64_t krsUserScalOffset(const KrsHead& h) {
  if (h.NoPHI < 0 || h.NoDevReals < 0) return -1;
  // The 88 fixed bytes are 12 + 12 for the two texts, 4 for the time, 52 for the 13 integers and 8
  // for the step reals. With 5 PHI variables and 8 development reals the scalars begin at 88 + 52
  // = 140.
  return kKrsHeadBytes + 4 * (std::int64_t{h.NoPHI} + h.NoDevReals);
}

std::int64_t krsVariableOffset(const KrsHead& h, std::int32_t v) {
  const std::int64_t scal = krsUserScalOffset(h);
  if (v < 1 || scal < 0 || h.NoUSERSCAL < 0) return -1;
  // Continuing with 2 user scalars and 1000 values per variable, variable 1 begins at 148 and
  // variable 3 at 148 + 8000 = 8148.
  return scal + 4 * std::int64_t{h.NoUSERSCAL} + (std::int64_t{v} - 1) * 4 * krsVariableSize(h);
}

const float* krsBinaryRecords(std::span<const char> file, std::size_t at, const KrsHead& h,
                              std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  // The product is formed in floating point because header counts can be large enough to wrap an
  // integer, and a wrapped size could pass the test below.
  const long double bytes = static_cast<long double>(krsVariableSize(h)) *
                            static_cast<long double>(count) * sizeof(float);
  // The first test keeps file.size() - at from wrapping. Only the offset's alignment is tested, so
  // the start of the mapping must itself be aligned for float.
  if (at > file.size() || at % alignof(float) != 0 ||
      bytes > static_cast<long double>(file.size() - at))
    return nullptr;
  // The pointer refers into the caller's mapping and copies nothing, so it is valid only as long
  // as that mapping.
  return reinterpret_cast<const float*>(file.data() + at);
}

bool KrsUnitOut::chars(std::string_view s) {
  return ft::atwritechar(u_, s, isbin_);
}
bool KrsUnitOut::real(float v) {
  return ft::atwritereal(u_, v, isbin_);
}
bool KrsUnitOut::ints(std::span<const std::int32_t> a) {
  return ft::atwriteintarr(u_, a, static_cast<int>(a.size()), isbin_);
}
bool KrsUnitOut::reals(std::span<const float> a) {
  return ft::atwriterealarr(u_, a, static_cast<int>(a.size()), isbin_);
}
bool KrsUnitIn::chars(std::string& s, std::size_t len) {
  return ft::atreadchar(u_, s, len, isbin_);
}
bool KrsUnitIn::real(float& v) {
  return ft::atreadreal(u_, v, isbin_);
}
bool KrsUnitIn::ints(std::span<std::int32_t> a) {
  return ft::atreadintarr(u_, a, static_cast<int>(a.size()), isbin_);
}
bool KrsUnitIn::reals(std::span<float> a) {
  return ft::atreadrealarr(u_, a, static_cast<int>(a.size()), isbin_);
}

// The returned form, 1 or 2, decides the isbin value a KrsUnitIn on this unit needs.
int krsOpen(os::Unit& u, const std::string& name) {
  return openTypedInput(u, name, kKrsTag);
}

}  // namespace cf
