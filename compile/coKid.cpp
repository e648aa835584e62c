#include "compile/coKid.h"

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "ftools/atCalc.h"
#include "ftools/atString.h"

namespace co {

namespace {

void putline(CoContext& c, std::string_view key, int index, std::string_view value) {
  if (!coIsOpen(c, 1)) return;
  coWriteSlot(c, 1, cf::kidKeyLine(key, index, value));
}

}  // namespace

std::string coIntToStr(std::int32_t v) { return cf::kidIntText(v); }
std::string coRealToStr(float v) { return cf::kidRealText(v); }
std::string coLogToStr(bool v) { return cf::kidLogText(v); }

void coCheckKidText(CoContext& c, std::string_view key, std::string_view text) {
  if (text.find('"') != std::string_view::npos)
    coReportError(c, coMsg(c, 73) + " " + ft::trimr(key));
}

void coPutSection(CoContext& c, std::string_view name) { coWriteSlot(c, 1, cf::kidHeader(name)); }

void coPutText(CoContext& c, std::string_view key, int index, std::string_view text) {
  if (!coIsOpen(c, 1)) return;
  // trailing blanks go, leading blanks are part of the value
  const std::string t = ft::trimr(text);
  coCheckKidText(c, key, t);
  putline(c, key, index, cf::kidQuoted(t));
}

void coPutInt(CoContext& c, std::string_view key, int index, std::int32_t value) {
  putline(c, key, index, coIntToStr(value));
}

void coPutReal(CoContext& c, std::string_view key, int index, float value) {
  putline(c, key, index, coRealToStr(value));
}

void coPutLog(CoContext& c, std::string_view key, int index, bool value) {
  putline(c, key, index, coLogToStr(value));
}

void coPutLine(CoContext& c, std::string_view line) { coWriteSlot(c, 1, line); }

void coPutItems(CoContext& c, std::span<const cf::KidItem> items) {
  for (const cf::KidItem& it : items) {
    if (it.key.empty()) {
      coPutLine(c, std::get<std::string>(it.value));
      continue;
    }
    struct Put {
      CoContext& c;
      const cf::KidItem& it;
      void operator()(const std::string& v) const { coPutText(c, it.key, it.index, v); }
      void operator()(std::int32_t v) const { coPutInt(c, it.key, it.index, v); }
      void operator()(float v) const { coPutReal(c, it.key, it.index, v); }
      void operator()(bool v) const { coPutLog(c, it.key, it.index, v); }
    };
    std::visit(Put{c, it}, it.value);
  }
}

void coPutBlock(CoContext& c, const cf::KidBlock& block) {
  coPutSection(c, block.section);
  coPutItems(c, block.items);
}

void coWriteUserSections(CoContext& c) {
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const CoSection s = c.sections[i];
    if (s.mode != 1 || s.keycheck != 0) continue;
    coPutSection(c, s.name);
    coForEachStmt(c, s.name, coTypedStmtHandler);
  }
}

void coMapFieldName(const CoContext& c, std::string& record) {
  std::string u = coTrim(record);
  ft::toupper(u, c.tools.os);
  std::string to;
  if (c.mainset.unstructured()) {
    if (u == "P#XP") to = "f#XP";
    else if (u == "P#YP") to = "f#YP";
    else if (u == "P#ZP") to = "f#ZP";
    else if (u == "P#VOL") to = "f#VOLUME";
  }
  // whole names only: a user name such as YPLUSMAX stays a name
  if (u == "P#YPLUS") to = "f#YPLUS";
  if (u == "P#L2ZONE") to = "f#L2ZONE";
  if (!to.empty()) record = ft::fixlen(to, ft::calcRecordLen);
}

void coWriteMain(CoContext& c) {
  const CoMainSet& m = c.mainset;
  const CoGridCounts& g = c.grid;
  const CoStageCounts& n = c.counts;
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
  r.NoPHI = count(c.phi);
  r.NoUSER = count(c.names.user);
  r.NoUSERSCAL = count(c.names.userscal);
  r.NoPatch = n.nopatch;
  r.NoSource = n.nosource;
  r.NoBound = n.nobound;
  r.NoFMat = count(c.names.fmat);
  r.NoSMat = count(c.names.smat);
  r.NoProperty = n.noproperty;
  r.NoPropName = n.nopropname;
  r.NoFSModel = count(c.names.fsmodel);
  r.NoFSParam = n.nofsparam;
  r.NoL2Model = n.nol2model;
  r.NoRSPEDAT = c.spe.r.count();
  r.NoISPEDAT = c.spe.i.count();
  r.NoRVSPEDAT = c.spe.v.count();
  r.NoLSPEDAT = c.spe.l.count();
  r.NoCSPEDAT = c.spe.c.count();
  r.TypeFlowPhase = m.typeflowphase;
  r.TypeEndSweep = c.solver.typeendsweep;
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
  r.VEC_AC_X = g.VecAC[0];
  r.VEC_AC_Y = g.VecAC[1];
  r.VEC_AC_Z = g.VecAC[2];
  r.VEC_BD_X = g.VecBD[0];
  r.VEC_BD_Y = g.VecBD[1];
  r.VEC_BD_Z = g.VecBD[2];
  coPutBlock(c, {cf::kSectionMain, cf::recordItems<cf::KidMain>(cf::kMainFields, r)});
}

}  // namespace co
