// Materials and their properties: [Properties] of the K-file and the suite's property
// database property/pdb.k, compiled into [FLOW MATERIALS], [STRUCT MATERIALS] and [PROPERTIES]
// (keys: casefile/props.h). The material tables come from the patches (CoNames).
//
// [Properties] holds the case-wide settings P0, T0, DelTMIN, IsUseDB, H0G and H0G.C1 ..
// H0G.C8, and property statements PROP("<material>.<property>") = <variant value>. With
// IsUseDB the database block [F#<name>] of every flow material and [S#<name>] of every
// structure material is rewritten into property statements in the temporary file
// <case>.tadb, which is read before the K-file's own statements and deleted.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/props.h"
#include "casefile/variant.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxPropNames = 31;

// The stage's tables: the property names in the order of their first entry, the number of
// entries written, whether an entry named each flow and structure material, the case-wide
// settings and the value of the entry being written.
struct CoProps {
  std::vector<std::string> names;  // 16 each
  int count = 0;
  std::vector<bool> fused, sused;
  float P0 = 0, T0 = 0, DelTMIN = 1.0f;
  bool IsUseDB = false;
  std::array<float, cf::kNoH0G> H0G{};  // H0G.C1 .. H0G.C8 (H0G is H0G.C1)
  cf::TVariant value;
};

// What the statement handlers of [Properties] work with.
struct CoPropWork {
  CoDiag& d;
  ft::CalcState& calc;
  const CoSectionDir& dir;
  const CoNames& names;
  CoUserCode& u;
  const CoMainSet& m;
  CoProps& p;
};

// The stage: writes the material sections, reads the settings of [Properties], writes them,
// takes the database entries when IsUseDB is set, then the K-file's property statements, and
// reports (message 83) the first material that no entry names. casepath is the K-file's path
// without its extension; the temporary file is casepath + ".tadb".
void coReadProperties(CoReader& rd, CoPropWork& w, std::string_view casepath);
// First pass over [Properties]: one of the case-wide settings; any other statement is passed
// over.
void coPropSettingStmt(const CoStmt& s, CoPropWork& w);
// Second pass: one PROP statement, written as the next entry; any other statement is passed
// over.
void coPropStmt(const CoStmt& s, CoPropWork& w);
// The property statements of the database block "[<prefix><material>]" (prefix "F#" or "S#"),
// as the lines of the temporary file. A missing block is message 156.
std::vector<std::string> coCopyDBSection(CoDiag& d, std::span<const std::string> db,
                                         std::string_view prefix, std::string_view material);
// The line as lines the statement reader reassembles whole: each piece but the last fits its
// columns with a closing "&".
std::vector<std::string> coStmtLines(std::string_view line);

}  // namespace co
