// The solver's side of the results and restart files (casefile/krs.h holds their records):
// the file names from the run's case, the header writer and the opener of a file to write, the
// save step (acSaveResults), the restart writer (acWriteKCP) and the restart read
// (acReadRestart: the file's kind, its header checked against the case and given to every
// process, the run values and fields it restores), and the face mass-flux record of an
// unstructured restart file.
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
#include "core/output/acResultsState.h"
#include "parall/uskGrid.h"

namespace hc {

struct HcContext;
struct AcCase;

// Catalogue texts of the restart read.
inline constexpr int kMsgRestartMissing = 59;  // restart file missing, unreadable or not KRS

inline constexpr int kMsgRestartOther = 60;  // restart file of another grid or table

// Tags of the face mass-flux record's messages: the turn token, the fluxes, the local face
// count and the global face numbers.
inline constexpr int kTagFaceToken = 3014;

inline constexpr int kTagFaceValues = 3015;

inline constexpr int kTagFaceCount = 3016;

inline constexpr int kTagFaceIDs = 3017;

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

// The run values of the current state: Time, dTime, NextSaveTime (the run's next results-save
// time), iTIME, SaveCount and the eight flow-development values.
KrsRunValues acKrsRunValues(const HcContext& c);

// The name of the first value the header of a results file would carry that is not a finite
// number ("Time", "dTime", "NextSaveTime", "P0" ... "RETAU_MID", a user scalar's name), empty
// when every one is finite.
std::string acKrsNotFinite(const HcContext& c);

// The save step, called by the time loop after every step and by the sweep loop at its
// intermediate saves (the run's IsSaveSweep set) and at its end. A time-dependent run saves
// only when Time >= NextSaveTime - 0.1 dTime or a stop with final save was asked for; it then
// counts the save, names the file <case><SaveCount>.krs and, unless stopping, moves
// NextSaveTime on by the results interval of the zone holding Time. A steady intermediate save
// is numbered the same way with the sweep as its time; the steady final save is <case>0.krs
// with time 0 and SaveCount 0. Then: the user event "Save", the Max/Min listing of a steady
// unstructured run, the results file (IsSaveKVORRES: every PHI variable, then every saved user
// variable), the VTK file (IsSaveVTKRES: the results name ending in "vtk"), the structured
// epilogue, the micro-level results, " >RES" on the step status, the VOF interface output.
void acSaveResults(HcContext& c);

// The restart file <case>.kcp: header, every PHI variable as cell values, on an unstructured
// grid the face mass-flux record and the companion files; " >CP" on the step status.
void acWriteKCP(HcContext& c);

// The restart read by StartMode: nothing for a new run (1); for 2 (a results file) and 3 (a
// restart file, <case>.kcp when NameStart is blank) the header is checked and given to every
// process and the values are restored: with 2 the flow-development values, the user scalars
// (when their count is the case's, those with their Restored flag) and the PHI variables with
// their Restored flag; with 3 also Time, dTime, NextSaveTime (or ReSetCurTimeRes above the
// restored time), iTIME and SaveCount, and in a time-dependent run each variable's Relax.
// Every variable record is consumed; on an unstructured grid a restart file of cell values
// gives the face mass fluxes. Bytes after the last record (of either grid) are message 60 with
// their count, and the run stops.
void acReadRestart(HcContext& c);

// The face mass-flux record of an unstructured restart file, on logical unit 4. Without flow
// (IsFlow false) process 0 writes the integer 0 alone; otherwise the integer NoFaceXYZ and the
// fluxes of every face as real32 in global face order, gathered to process 0 (each process
// in rank order after the turn token sends its local face count, its faces' global numbers
// and their fluxes). fcMflow holds the fluxes of the local faces 1..IFXYZ_P.
void uskWriteFaceFlux(HcContext& c, const UskGrid& g, std::span<const double> fcMflow, bool IsFlow);

// Reads the record back from logical unit 5 into fcMflow of every process; true when the file
// held fluxes. Without flow process 0 reads the record to its end and nothing is kept. A count
// other than the grid's NoFaceXYZ is message 60 with the file name and "Field: NoFaceXYZ: " and
// both counts.
bool uskReadFaceFlux(HcContext& c, const UskGrid& g, std::span<double> fcMflow, bool IsFlow,
                     std::string_view name);

// File names from the run's case base: <case><SaveCount>.krs, <case>0.krs, <case>.kcp.
std::string acResultsName(const HcContext& c, std::int32_t SaveCount);

std::string acFinalResultsName(const HcContext& c);

std::string acRestartName(const HcContext& c);

// Process 0: writes the header of a results or restart file on logical unit 4, in the unit's
// form. DataMode (1 cells, 2 nodes) goes into KrsHead item 2 on unstructured grids; structured
// files always hold cell values.
void acWriteKRSHeader(HcContext& c, std::int32_t DataMode, const KrsRunValues& v);

// A results or restart file is written under a temporary name beside its own (the name and
// ".tmp") and put in place of the old file only once it is whole, so the earlier file survives
// a stop, a crash or a full disk during the save.
std::string acResultTempName(std::string_view name);

// Process 0 at start-up: the temporary files an earlier run of the case left when it was ended
// in the middle of its final save (a second stop signal ends it at once), those of the restart
// file, the final results file and the cell order map, are deleted.
void acRemoveTempFiles(const HcContext& c);

// Process 0 opens logical unit 4 on the temporary name of the file, replacing an existing one
// (a failure is message 21 with the file's name); every process passes the collective check;
// process 0 writes the header.
void acOpenResultFile(HcContext& c, std::string_view name, std::int32_t DataMode,
                      const KrsRunValues& v);

// Process 0 writes the open file out to its disk, closes it and renames it over the file of its
// own name; a file that is not whole (a failed write, flush, close or rename) is deleted, and
// is the write error with the name unless an error was recorded already. Every process passes
// the collective check.
void acCloseResultFile(HcContext& c);

// Process 0 at a stop: a results or restart file still being written is closed and deleted.
void acDropResultFile(HcContext& c);

// The file the restart read takes: with StartMode 3 and a blank NameStart the restart file
// <case>.kcp, otherwise NameStart without trailing blanks.
std::string acRestartFileName(const HcContext& c);

// The header fields of the file that differ from the case, checked in the order TypeMesh, NoPHI,
// then NFX, NFY, NFZ, NoCells, NoNodes on an unstructured grid (the case's TypeMesh 3 or 4) or
// NX, NY, NZ on a structured one; the text of the last mismatch ("NoCells: 10 & 12"), empty when
// everything matches.
std::string acKrsHeadMismatch(const AcCase& cas, const cf::KrsHead& h);

// The start of the restart read, for StartMode 2 and 3 (false for a new run, StartMode 1):
// process 0 takes the file's form from its kind record (a missing file, an unknown form or a
// kind other than KRS is message 59 with the name) and opens logical unit 5 in that form (a
// failure is message 21); it reads the header and checks it against the case (a mismatch is
// message 60 with the name and "Field: " and the field text); after the collective checks every
// process holds the whole header in h, and unit 5 stays open on process 0 at the first
// variable record.
bool acReadRestartHeader(HcContext& c, cf::KrsHeader& h);

}  // namespace hc
