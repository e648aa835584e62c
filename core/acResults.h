// The solver's side of the results and restart files (casefile/krs.h holds their records):
// the file names from the run's case, the header writer and the opener of a file to write, and
// the start of the restart read (the file's kind, its header checked against the case and
// given to every process).
//
// Only process 0 opens, reads, writes and closes the files, on logical unit 4 (writing) and 5
// (reading); every routine here except acWriteKRSHeader is collective.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "casefile/kid.h"
#include "casefile/krs.h"

namespace hc {

struct HcContext;

// The run values a results or restart file carries beside those of the case: the time, the
// time step, the time of the next results save, the time-step and save counters, and the
// flow-development values P0, DEV_DPDZ, DEV_DTDZ, DEV_TBULK, DEV_TWALL, DEV_QWALL, DEV_TVOL,
// RETAU_MID.
struct KrsRunValues {
  float Time = 0;
  float dTime = 0;
  float NextSaveTime = 0;
  std::int32_t iTIME = 0;
  std::int32_t SaveCount = 0;
  std::array<float, cf::kKrsDevReals> Dev{};
};

// The record transfers of the KRS templates on logical unit L; a failed transfer is the typed
// read or write error of the unit (a serial run stops there, a parallel one at the next
// collective check), and the transfers after it are skipped.
class AcUnitOut {
 public:
  AcUnitOut(HcContext& c, int L) : c_(c), L_(L) {}
  bool chars(std::string_view s);
  bool real(float v);
  bool ints(std::span<const std::int32_t> a);
  bool reals(std::span<const float> a);

 private:
  HcContext& c_;
  int L_;
};

class AcUnitIn {
 public:
  AcUnitIn(HcContext& c, int L) : c_(c), L_(L) {}
  bool chars(std::string& s, std::size_t len);
  bool real(float& v);
  bool ints(std::span<std::int32_t> a);
  bool reals(std::span<float> a);

 private:
  HcContext& c_;
  int L_;
};

// File names from the run's case base: <case><SaveCount>.krs, <case>0.krs, <case>.kcp.
std::string acResultsName(const HcContext& c, std::int32_t SaveCount);
std::string acFinalResultsName(const HcContext& c);
std::string acRestartName(const HcContext& c);

// Process 0: writes the header of a results or restart file on logical unit 4, in the unit's
// form. DataMode (1 cells, 2 nodes) goes into KrsHead item 2 on unstructured grids; structured
// files always hold cell values.
void acWriteKRSHeader(HcContext& c, std::int32_t DataMode, const KrsRunValues& v);

// Process 0 opens logical unit 4 on the name, replacing an existing file (a failure is message
// 21 with the name); every process passes the collective check; process 0 writes the header.
void acOpenResultFile(HcContext& c, std::string_view name, std::int32_t DataMode,
                      const KrsRunValues& v);

// The file the restart read takes: with StartMode 3 and a blank NameStart the restart file
// <case>.kcp, otherwise NameStart without trailing blanks.
std::string acRestartFileName(const HcContext& c);

// The header fields of the file that differ from the case, checked in the order TypeMesh, NoPHI,
// then NFX, NFY, NFZ, NoCells, NoNodes on an unstructured grid (the case's TypeMesh 3 or 4) or
// NX, NY, NZ on a structured one; the text of the last mismatch ("NoCells: 10 & 12"), empty when
// everything matches.
std::string acKrsHeadMismatch(const cf::KidMain& m, const cf::KrsHead& h);

// The start of the restart read, for StartMode 2 and 3 (false for a new run, StartMode 1):
// process 0 takes the file's form from its kind record (a missing file, an unknown form or a
// kind other than KRS is message 59 with the name) and opens logical unit 5 in that form (a
// failure is message 21); it reads the header and checks it against the case (a mismatch is
// message 60 with the name and "Field: " and the field text); after the collective checks every
// process holds the whole header in h, and unit 5 stays open on process 0 at the first
// variable record.
bool acReadRestartHeader(HcContext& c, cf::KrsHeader& h);

}  // namespace hc
