// The KRS format: the results files (<case><n>.krs, <case>0.krs) and the restart file
// (<case>.kcp) that hydrocore writes and that hydrocore, the post-processors and the comparison
// tools read. One sequence of typed records (ftools/atFile.h), in the binary form (raw
// little-endian values, no record markers) or the text form, told apart by the second
// character of the kind record:
//
//   kind record        12 characters  "$B$KRS$3.01$" or "$T$KRS$3.01$"
//   time text          12 characters  the time as "(g12.5)" writes it
//   time               real
//   KrsHead            13 integers    (KrsHead below)
//   step reals         2 reals        dTime, NextSaveTime
//   relaxation reals   NoPHI reals    Relax of each PHI variable, in PHI table order
//   flow development   8 reals        P0, DEV_DPDZ, DEV_DTDZ, DEV_TBULK, DEV_TWALL,
//                                     DEV_QWALL, DEV_TVOL, RETAU_MID
//   user scalars       NoUSERSCAL reals, absent when NoUSERSCAL is 0
//
// so that a binary header takes 120 + 4 (NoPHI + NoUSERSCAL) bytes. In the text form a
// character record is one line "(A)", one real "(E13.6)", an integer array "(8I10)" and a real
// array "(6E13.6)", each array starting a new line.
//
// The body: one variable record per PHI variable in table order; in a .krs one more per saved
// user variable (their number is KrsHead item 9); in the .kcp of an unstructured grid the face
// mass-flux record. An unstructured variable record is one real array of NoCELLS cell values
// (DataMode 1) or NoNodes node values (DataMode 2). A structured one holds the NX x NY x NZ
// cell values, boundary cells included, X fastest, cut into records by one of three layouts
// (KrsStkLayout): the binary bytes are the same whatever the layout, the text form always
// uses lines.
//
// The record routines are templates over the record transfers, so the solver writes and reads
// through its logical units (and their errors) and the other programs through a unit of their
// own (KrsUnitOut, KrsUnitIn). A writer W offers
//   bool chars(std::string_view), bool real(float), bool ints(std::span<const std::int32_t>),
//   bool reals(std::span<const float>)
// and a reader R
//   bool chars(std::string&, std::size_t len), bool real(float&),
//   bool ints(std::span<std::int32_t>), bool reals(std::span<float>)
// each true when the transfer succeeded; a routine stops at the first transfer that fails.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKrsTag = "KRS";
inline constexpr std::size_t kKrsKindLen = 12;
inline constexpr std::size_t kKrsTimeTextLen = 12;
inline constexpr int kKrsHeadItems = 13;
inline constexpr int kKrsDevReals = 8;

// The 13 header integers, items 1..13 in this order. Items 3-5 are NX, NY, NZ of a structured
// grid and NFX, NFY, NFZ (the background grid) of an unstructured one.
struct KrsHead {
  std::int32_t TypeMesh = 1;  // 1 "Struc. Cartesian", 2 "Struc. Cylind", 3 "UnStruc. Cartesian",
                              // 4 "2D UnStruc. Cylind"
  std::int32_t DataMode = 1;  // 1 cell values, 2 node values (unstructured .krs only)
  std::int32_t NX = 1, NY = 1, NZ = 1;
  std::int32_t NoCELLS = 0;  // 0 on structured grids
  std::int32_t NoNodes = 0;  // 0 on structured grids
  std::int32_t NoPHI = 0;
  std::int32_t NoSavedUSER = 0;  // user variables with their Saved flag set
  std::int32_t NoUSERSCAL = 0;
  std::int32_t NoDevReals = kKrsDevReals;
  std::int32_t iTIME = 0;      // the time-step counter
  std::int32_t SaveCount = 0;  // the results-save counter
};

std::array<std::int32_t, kKrsHeadItems> krsHeadItems(const KrsHead& h);
KrsHead krsHeadFromItems(std::span<const std::int32_t, kKrsHeadItems> items);

// TypeMesh 1 and 2 are the structured grid kinds.
bool krsIsStructured(std::int32_t TypeMesh);

// The header of a file. The writer takes items 8, 10 and 11 of Head from the sizes of Relax,
// UserScal and Dev; the reader fills the vectors by those items (a count below 1 reads none).
struct KrsHeader {
  std::string Kind;      // the kind record as read
  std::string TimeText;  // the time text as read
  float Time = 0;
  KrsHead Head;
  float dTime = 0, NextSaveTime = 0;
  std::vector<float> Relax;
  std::vector<float> Dev = std::vector<float>(kKrsDevReals, 0.0f);
  std::vector<float> UserScal;
};

// "$B$KRS$3.01$" (binary) or "$T$KRS$3.01$".
std::string krsKindRecord(bool isbin);
// The time as "(g12.5)" writes it: "  0.0000    ", " 0.10000    ", " 0.10000E+06".
std::string krsTimeText(float t);

// File names from the case name (its trailing blanks dropped): a numbered results file
// <case><SaveCount>.krs, the counter with as many digits as it needs; the steady final results
// <case>0.krs; the restart file <case>.kcp.
std::string krsResultsName(std::string_view caseName, std::int32_t SaveCount);
std::string krsFinalName(std::string_view caseName);
std::string krsRestartName(std::string_view caseName);

// A file beside a start file (a results or restart file a run starts from): the start name cut
// before the last "." of its last component, or whole when that component has none, followed
// by ext (".sord", ".kcp00").
std::string krsCompanionName(std::string_view start, std::string_view ext);
// The cell order map beside a start file: its companion ".sord", a results file (.krs) named
// by a run's case and SaveCount giving up exactly the digits of its SaveCount when its stem ends
// in them (run25.krs of SaveCount 25 -> run.sord; the first character always stays).
std::string krsSordName(std::string_view start, bool results, std::int32_t SaveCount);

// How a structured variable record is cut into records: planes of NX x NY values (iz = 1..NZ),
// lines of NY values (iz = 1..NZ, when NX = 1) or lines of NX values (iz outer, iy inner).
enum class KrsStkRecords { Planes, YLines, XLines };
struct KrsStkLayout {
  KrsStkRecords kind = KrsStkRecords::XLines;
  std::int64_t length = 0;  // values per record
  std::int64_t count = 0;   // records per variable
};
// Planes when asked for (a binary file written by a run split along Z only), else lines.
KrsStkLayout krsStkLayout(std::int32_t NX, std::int32_t NY, std::int32_t NZ, bool planes);

// Values of one variable record: NX NY NZ on a structured grid, NoNodes (DataMode 2) or
// NoCELLS values on an unstructured one; 0 when a count is negative.
std::int64_t krsVariableSize(const KrsHead& h);

// Where a binary file's parts begin. The header items 8 (NoPHI), 10 (NoUSERSCAL) and 11
// (NoDevReals) size the header after its first 88 bytes; variable v (from 1) follows the
// variables before it, each krsVariableSize values. -1 for v below 1 or a negative count.
inline constexpr std::int64_t kKrsHeadBytes = 88;
std::int64_t krsVariableOffset(const KrsHead& h, std::int32_t v);
// The user scalars (NoUSERSCAL reals) after the relaxation and flow-development reals.
std::int64_t krsUserScalOffset(const KrsHead& h);

// ---- records ------------------------------------------------------------------------------------

namespace krsdetail {
// Reals of a counted record are read in pieces of whole text lines, so that a count the file
// does not hold fails at its end instead of asking for the memory first.
inline constexpr std::size_t kPiece = 6 * 1024;

template <class R>
bool readcounted(R& r, std::int32_t n, std::vector<float>& v) {
  v.clear();
  const std::size_t want = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (want == 0) return r.reals(std::span<float>());
  while (v.size() < want) {
    const std::size_t at = v.size();
    v.resize(at + std::min(kPiece, want - at));
    if (!r.reals(std::span<float>(v).subspan(at))) return false;
  }
  return true;
}

// Calls put(part) for each record of one variable record of v (krsVariableSize values): the
// whole on an unstructured grid, lines on a structured one; false when v is short or a call is.
template <class T, class Put>
bool records(const KrsHead& h, std::span<T> v, Put put) {
  const std::int64_t n = krsVariableSize(h);
  if (static_cast<std::int64_t>(v.size()) < n) return false;
  if (!krsIsStructured(h.TypeMesh)) return put(v.first(static_cast<std::size_t>(n)));
  const KrsStkLayout l = krsStkLayout(h.NX, h.NY, h.NZ, false);
  for (std::int64_t k = 0; k < l.count; ++k) {
    if (!put(v.subspan(static_cast<std::size_t>(k * l.length), static_cast<std::size_t>(l.length))))
      return false;
  }
  return true;
}
}  // namespace krsdetail

// Writes the whole header (records 1-8).
template <class W>
bool krsWriteHeader(W& w, const KrsHeader& h, bool isbin) {
  KrsHead head = h.Head;
  head.NoPHI = static_cast<std::int32_t>(h.Relax.size());
  head.NoUSERSCAL = static_cast<std::int32_t>(h.UserScal.size());
  head.NoDevReals = static_cast<std::int32_t>(h.Dev.size());
  const std::array<std::int32_t, kKrsHeadItems> items = krsHeadItems(head);
  const std::array<float, 2> step = {h.dTime, h.NextSaveTime};
  return w.chars(krsKindRecord(isbin)) && w.chars(krsTimeText(h.Time)) && w.real(h.Time) &&
         w.ints(items) && w.reals(step) && w.reals(h.Relax) && w.reals(h.Dev) &&
         (h.UserScal.empty() || w.reals(h.UserScal));
}

// Reads records 1-4: the kind record, the time text, the time and the 13 integers.
template <class R>
bool krsReadHeadStart(R& r, KrsHeader& h) {
  std::array<std::int32_t, kKrsHeadItems> items{};
  if (!r.chars(h.Kind, kKrsKindLen) || !r.chars(h.TimeText, kKrsTimeTextLen) || !r.real(h.Time) ||
      !r.ints(items))
    return false;
  h.Head = krsHeadFromItems(items);
  return true;
}

// Reads records 5-8 by the counts of h.Head: the step reals, NoPHI relaxation reals, the
// flow-development reals when item 11 is above 0 and the user scalars when item 10 is.
template <class R>
bool krsReadHeadRest(R& r, KrsHeader& h) {
  std::array<float, 2> step{};
  if (!r.reals(step)) return false;
  h.dTime = step[0];
  h.NextSaveTime = step[1];
  if (!krsdetail::readcounted(r, h.Head.NoPHI, h.Relax)) return false;
  h.Dev.clear();
  if (h.Head.NoDevReals > 0 && !krsdetail::readcounted(r, h.Head.NoDevReals, h.Dev)) return false;
  h.UserScal.clear();
  return h.Head.NoUSERSCAL <= 0 || krsdetail::readcounted(r, h.Head.NoUSERSCAL, h.UserScal);
}

template <class R>
bool krsReadHeader(R& r, KrsHeader& h) {
  return krsReadHeadStart(r, h) && krsReadHeadRest(r, h);
}

// Reads the next variable record whole into v (krsVariableSize values), structured records as
// lines.
template <class R>
bool krsReadVariable(R& r, const KrsHead& h, std::span<float> v) {
  return krsdetail::records(h, v, [&r](std::span<float> p) { return r.reals(p); });
}

// Writes one variable record of v (krsVariableSize values) as krsReadVariable reads it back:
// one array on an unstructured grid, structured records as lines.
template <class W>
bool krsWriteVariable(W& w, const KrsHead& h, std::span<const float> v) {
  return krsdetail::records(h, v, [&w](std::span<const float> p) { return w.reals(p); });
}

// The next count variable records of a binary file whose bytes are mapped in memory (file),
// the first at byte at: in the binary form each record is krsVariableSize(h) little-endian reals
// in a row, whatever the layout of a structured record. Null when the bytes do not hold them or
// the host is not little-endian.
const float* krsBinaryRecords(std::span<const char> file, std::size_t at, const KrsHead& h,
                              std::size_t count);

// The record transfers on a unit of the file's form, for writing and for reading.
class KrsUnitOut {
 public:
  KrsUnitOut(os::Unit& u, bool isbin) : u_(u), isbin_(isbin) {}
  bool chars(std::string_view s);
  bool real(float v);
  bool ints(std::span<const std::int32_t> a);
  bool reals(std::span<const float> a);

 private:
  os::Unit& u_;
  bool isbin_;
};

class KrsUnitIn {
 public:
  KrsUnitIn(os::Unit& u, bool isbin) : u_(u), isbin_(isbin) {}
  bool chars(std::string& s, std::size_t len);
  bool real(float& v);
  bool ints(std::span<std::int32_t> a);
  bool reals(std::span<float> a);

 private:
  os::Unit& u_;
  bool isbin_;
};

// Opens a KRS file for reading in its form: 1 binary, 2 text; 0 when it is missing, not a
// regular file, or not of kind KRS (the unit is then closed).
int krsOpen(os::Unit& u, const std::string& name);

}  // namespace cf
