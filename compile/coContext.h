// casebuild's state: one context owned by the program's main and passed to every routine.
//
// Texts are kept without trailing blanks and cut to the widths the case language gives them
// (coCut); comparisons of names go through ft::comparestr.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coConfig.h"
#include "ftools/atCalc.h"
#include "ftools/atMessages.h"
#include "ftools/atTimer.h"
#include "os/atOS.h"

namespace co {

// ---- file slots ------------------------------------------------------------------------------

inline constexpr int kNoSlots = 30;

// One numbered file slot: entry > 0 open (the unit number), < 0 closed (minus the unit number),
// 0 no unit or disabled.
struct CoSlot {
  int entry = 0;
  ft::Unit unit;
};

// Diagnostics, listing and file slots.
struct CoIO {
  std::array<CoSlot, kNoSlots + 1> slot;  // slot k at slot[k]; slot[0] unused
  int retcode = 0;                         // 0, 2 after a warning, 8 after an error
  int item = 0;                            // counter of the numbered report lines
  ft::Timers timers;                       // timer slot 1 measures the compile stages
};

// ---- command line and derived names ---------------------------------------------------------

struct CoSettings {
  std::vector<std::string> args;          // the command-line arguments after the program name
  std::string kfile;                      // K-file name (256)
  std::string errfile = "?";              // error file of -err: (128)
  std::string f90prefix = "exezz/atempzz";  // prefix of the generated user-code sources (256)
  bool list = false;                      // -list
  bool offline = false;                   // -offline
  bool genf90 = true;                     // not -nogenf90
  bool logo = true;                       // not -nologo
  int nproc = 1;                          // -p:
  std::string casepath;                   // K-file name without its extension
  std::string casefolder;                 // folder of the K-file, with its delimiter, or ""
  std::string kfiledir;                   // KFILEDIR as a folder prefix, or ""
};

// ---- section directory ----------------------------------------------------------------------

inline constexpr int kMaxSections = 1024;

struct CoSection {
  std::string name;        // 35
  int mode = 1;            // 1 statements, 2 free text (VF...), 3 not read
  int keycheck = 1;        // 1 standard section, 0 user section (keys must be declared)
  int presence = -1;       // -1 registered, 0 found in the K-file
  std::uint32_t mask = 0;  // bit i-1: macro-sub file i has a block of this section
};

// ---- statement reader -----------------------------------------------------------------------

inline constexpr int kMaxValues = 201;
inline constexpr std::size_t kStmtLen = 5000;

// The current statement.
struct CoStmt {
  std::string name;                  // 32, upper case; blank without "="
  int argindex = 0;                  // 0 no brackets, -1 quoted argument, else the formula's value
  std::string argtext = "?";         // 32
  std::string func;                  // qualifier, 32, upper case
  std::string valuetext;             // whole value part, left-adjusted
  std::vector<std::string> values;   // at most 201
};

struct CoReader {
  int mode = 0;               // 0 none, 1 the K-file (or a file read on its own), 2 nested macro-sub file
  int unit = 0;               // slot being read: 2 or 5
  bool insection = false;
  std::string filename;       // 128
  int line = 0;               // last line read
  int headerline = 0;         // line of the current section's header
  std::string section;        // 35
  // the K-file's context while a macro-sub file is read
  std::string savedfile, savedsection;
  int savedline = 0, savedheaderline = 0;
  std::string buf;            // statement buffer (5000)
  CoStmt stmt;
};

// ---- declared keys --------------------------------------------------------------------------

inline constexpr int kMaxKeys = 1023;

struct CoKey {
  std::string name;  // 32, as written
  int type = 0;      // 0 real, 1 integer, 2 logical, 3 character, 4 variant
};

// ---- macro-sub files ------------------------------------------------------------------------

inline constexpr int kMaxMacroSub = 32;

struct CoMacroSub {
  std::string file;      // 16, lower case
  std::string casename;  // 16, as written
};

// ---- Special Data ---------------------------------------------------------------------------

inline constexpr int kMaxSpeDat = 90000;

template <class T>
struct CoSpeItems {
  std::vector<std::string> names;  // 64
  std::vector<T> values;
  int count() const { return static_cast<int>(names.size()); }
};

struct CoVec3 {
  float x = 0, y = 0, z = 0;
};

struct CoSpeDatTables {
  CoSpeItems<std::string> c;  // texts of 128
  CoSpeItems<std::int32_t> i;
  CoSpeItems<float> r;
  CoSpeItems<CoVec3> v;
  CoSpeItems<bool> l;
};

// ---- shared name tables ---------------------------------------------------------------------

inline constexpr int kMaxMaterials = 64;
inline constexpr int kMaxFSModels = 64;

struct CoFSModel {
  std::string name;  // 16
  int defined = 0;
};

struct CoNames {
  std::vector<std::string> phi;        // PHI variables (16)
  std::vector<std::string> user;       // user variables (16)
  std::vector<std::string> userscal;   // user scalars (16)
  std::vector<CoFSModel> fsmodel;      // porous models
  std::vector<std::string> smat;       // structure materials (16)
  std::vector<std::string> fmat;       // flow materials (16)
};

// ---- [Main] settings read so far ----------------------------------------------------------

struct CoMainSet {
  std::string title = "Kvor7qt Calculation";  // VariantTitle (160)
  std::string prefix;                          // PrefixResFiles (256)
  int typemesh = -2;                           // TypeMesh
};

// ---- [Parall] -------------------------------------------------------------------------------

struct CoParall {
  int typesplit = 1;
  int nosubdomx = 1, nosubdomy = 1, nosubdomz = 1;
  int nosubdomus = 1;
};

// ---- the whole context ----------------------------------------------------------------------

struct CoContext {
  CoIO io;
  CoSettings set;
  CoMessages msgs;   // compiler messages 1-200 and calculator messages 1-18
  CoConfig config;   // the configuration file's named values
  std::vector<CoSection> sections;
  int curkeycheck = 0;  // key checking of the section last looked up
  CoReader rd;
  std::vector<CoKey> keys;
  std::vector<CoMacroSub> macrosub;
  int nosysmacro = 0;   // macro variables after the system macro file
  int nokmacro = 0;     // macro variables after the K-file's [Macro Variables]
  CoSpeDatTables spe;
  CoNames names;
  CoMainSet mainset;
  CoParall parall;
  ft::CalcState calc;  // macro variables and the working data of the calculator
};

// The text cut to n bytes at a whole character, without trailing blanks.
std::string coCut(std::string_view s, std::size_t n);
// The text without its leading and trailing blanks.
std::string coTrim(std::string_view s);
// The parts joined into one text.
inline std::string coJoin(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (auto p : parts) r.append(p);
  return r;
}
// Compiler message n (1-200) without trailing blanks.
std::string coMsg(const CoContext& c, int n);

}  // namespace co
