/*
 * Formats settings, texts and numbers as lines of the compiled case and writes them to the slot
 * kSlotKid. The typed writers turn a value into text and pass it to putline, which drops it when
 * the slot is not open; headers and raw lines go straight to coWriteSlot. coPutBlock writes a
 * header and then its items, each sent to the writer for its type. coWriteMain collects settings
 * and counts in one record and writes it as such a block, so it has to run once the counts are
 * final.
 */
#include "compile/coKid.h"

#include "ftools/atCalc.h"
#include "ftools/atString.h"

namespace co {

namespace {

void putline(CoDiag& d, std::string_view key, int index, std::string_view value) {
  if (!coIsOpen(d, kSlotKid)) return;
  coWriteSlot(d, kSlotKid, cf::kidKeyLine(key, index, value));
}

}  // namespace

std::string coIntToStr(std::int32_t v) {
  return cf::kidIntText(v);
}
std::string coRealToStr(float v) {
  return cf::kidRealText(v);
}
std::string coLogToStr(bool v) {
  return cf::kidLogText(v);
}

void coPutSection(CoDiag& d, std::string_view name) {
  coWriteSlot(d, kSlotKid, cf::kidHeader(name));
}

void coPutText(CoDiag& d, std::string_view key, int index, std::string_view text) {
  // putline makes the same test, but returning here also skips the quote check, so a text with a
  // double quote is an error only while the compiled case is open.
  if (!coIsOpen(d, kSlotKid)) return;
  // trailing blanks go, leading blanks are part of the value
  const std::string t = ft::trimr(text);
  // Has to see the bare text, before kidQuoted adds the enclosing quotes.
  coCheckKidText(d, key, t);
  putline(d, key, index, cf::kidQuoted(t));
}

void coPutInt(CoDiag& d, std::string_view key, int index, std::int32_t value) {
  putline(d, key, index, coIntToStr(value));
}

void coPutReal(CoDiag& d, std::string_view key, int index, float value) {
  putline(d, key, index, coRealToStr(value));
}

void coPutLog(CoDiag& d, std::string_view key, int index, bool value) {
  putline(d, key, index, coLogToStr(value));
}

void coPutLine(CoDiag& d, std::string_view line) {
  coWriteSlot(d, kSlotKid, line);
}

void coPutItems(CoDiag& d, std::span<const cf::KidItem> items) {
  for (const cf::KidItem& it : items) {
    // An empty key marks a raw line. Its value must hold a string, as std::get throws
    // std::bad_variant_access for any other type.
    if (it.key.empty()) {
      coPutLine(d, std::get<std::string>(it.value));
      continue;
    }
    // One overload for each value type. A bool matches its own overload exactly, so it is written
    // as a logical and not converted to an integer.
    struct Put {
      CoDiag& d;
      const cf::KidItem& it;
      void operator()(const std::string& v) const { coPutText(d, it.key, it.index, v); }
      void operator()(std::int32_t v) const { coPutInt(d, it.key, it.index, v); }
      void operator()(float v) const { coPutReal(d, it.key, it.index, v); }
      void operator()(bool v) const { coPutLog(d, it.key, it.index, v); }
    };
    std::visit(Put{d, it}, it.value);
  }
}

void coPutBlock(CoDiag& d, const cf::KidBlock& block) {
  // The header is written even when the block has no items.
  coPutSection(d, block.section);
  coPutItems(d, block.items);
}

void coMapFieldName(const CoMainSet& m, std::string& record, ft::OsRule os) {
  // The comparison uses a trimmed, upper-case copy, so record keeps its own case and blanks when
  // no name matches.
  std::string u = coTrim(record);
  ft::toupper(u, os);
  std::string to;
  // The coordinate and volume names are mapped only here. With an unstructured grid p#xp becomes
  // f#XP, while on other grids it stays a name record.
  if (m.unstructured()) {
    if (u == "P#XP")
      to = "f#XP";
    else if (u == "P#YP")
      to = "f#YP";
    else if (u == "P#ZP")
      to = "f#ZP";
    else if (u == "P#VOL")
      to = "f#VOLUME";
  }
  // whole names only: a user name such as YPLUSMAX stays a name
  if (u == "P#YPLUS") to = "f#YPLUS";
  if (u == "P#L2ZONE") to = "f#L2ZONE";
  // A replaced record is brought to the fixed length ft::calcRecordLen; an empty to means there
  // was nothing to map.
  if (!to.empty()) record = ft::fixlen(to, ft::calcRecordLen);
}

void coWriteMain(CoDiag& d, const CoMainSet& m, const CoSolverSet& sv, const CoGridCounts& g,
                 const CoStageCounts& counts, std::span<const cf::PHIVar> phi, const CoNames& n,
                 const cf::SpeDatTables& spe) {
  // The sizes of phi and of the name lists in n are counted at this moment, so entries added after
  // the call would be missing from [MAIN].
  const auto count = [](const auto& v) { return static_cast<std::int32_t>(v.size()); };
  cf::KidMain r;
  r.VarTitle = m.title;
  r.NameStart = m.namestart;
  r.StartMode = m.startmode;
  r.IsBinFormat = m.isbinformat;
  r.IsCycleBCX = m.iscyclebcx;
  r.IsCycleBCY = m.iscyclebcy;
  r.IsCycleBCZ = m.iscyclebcz;
  r.IsDbgMain = m.isdbgmain;
  r.IsParInfo = m.isparinfo;
  r.WayOfSolve = m.wayofsolve;
  r.isSteady = m.issteady;
  r.TypeMesh = m.typemesh;
  r.NoPHI = count(phi);
  r.NoUSER = count(n.user);
  r.NoUSERSCAL = count(n.userscal);
  // The counts come from three places: list sizes, the tallies the stages kept in counts, and the
  // sizes of the spe tables.
  r.NoPatch = counts.nopatch;
  r.NoSource = counts.nosource;
  r.NoBound = counts.nobound;
  r.NoFMat = count(n.fmat);
  r.NoSMat = count(n.smat);
  r.NoProperty = counts.noproperty;
  r.NoPropName = counts.nopropname;
  r.NoFSModel = count(n.fsmodel);
  r.NoFSParam = counts.nofsparam;
  r.NoL2Model = counts.nol2model;
  r.NoRSPEDAT = spe.r.count();
  r.NoISPEDAT = spe.i.count();
  r.NoRVSPEDAT = spe.v.count();
  r.NoLSPEDAT = spe.l.count();
  r.NoCSPEDAT = spe.c.count();
  r.TypeFlowPhase = m.typeflowphase;
  r.TypeEndSweep = sv.typeendsweep;
  r.NX = g.NX;
  r.NY = g.NY;
  r.NZ = g.NZ;
  r.NoCELLS = g.NoCELLS;
  r.NoFaceALL = g.NoFaceALL;
  r.NoFaceXYZ = g.NoFaceXYZ;
  r.NoFaceBS = g.NoFaceBS;
  r.NoFaceFS = g.NoFaceFS;
  r.NoNodes = g.NoNodes;
  r.NFX = g.NFX;
  r.NFY = g.NFY;
  r.NFZ = g.NFZ;
  r.MaxLevel = g.MaxLevel;
  r.IsCUTCELL = g.IsCUTCELL;
  r.IsSAveVTKbin = m.issavevtkbin;
  r.IsSaveVTKRES = m.issavevtkres;
  r.IsSaveKVORRES = m.issavekvorres;
  r.StepOutCP = m.stepoutcp;
  r.CycleBC_ID_X = g.CycleBC_ID_X;
  r.CycleBC_ID_Y = g.CycleBC_ID_Y;
  r.CycleBC_ID_Z = g.CycleBC_ID_Z;
  r.ModelCellToNodes = m.modelcelltonodes;
  r.ISCYCLEBC_INCL = g.IsCycleBC_Incl;
  r.CycleBC_ID_AXY = g.CycleBC_ID_AXY;
  r.CycleBC_ID_BXY = g.CycleBC_ID_BXY;
  // Elements 0, 1 and 2 of each vector go to separate X, Y and Z fields.
  r.VEC_AC_X = g.VecAC[0];
  r.VEC_AC_Y = g.VecAC[1];
  r.VEC_AC_Z = g.VecAC[2];
  r.VEC_BD_X = g.VecBD[0];
  r.VEC_BD_Y = g.VecBD[1];
  r.VEC_BD_Z = g.VecBD[2];
  // The items are made from the values r holds now, so every assignment has to come before this
  // line.
  coPutBlock(d, {cf::kSectionMain, cf::recordItems<cf::KidMain>(cf::kMainFields, r)});
}

}  // namespace co
