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
  coWriteSlot(c, 1, coJoin({ft::trimr(key), ",", coIntToStr(index), ",", value}));
}

}  // namespace

std::string coIntToStr(std::int32_t v) { return coTrim(ft::inttostr(v)); }
std::string coRealToStr(float v) { return coTrim(ft::realtostr(v)); }
std::string coLogToStr(bool v) { return coTrim(ft::logtostr(v)); }

void coCheckKidText(CoContext& c, std::string_view key, std::string_view text) {
  if (text.find('"') != std::string_view::npos)
    coReportError(c, coMsg(c, 73) + " " + ft::trimr(key));
}

void coPutSection(CoContext& c, std::string_view name) {
  coWriteSlot(c, 1, coJoin({"[", ft::trimr(name), "]"}));
}

void coPutText(CoContext& c, std::string_view key, int index, std::string_view text) {
  if (!coIsOpen(c, 1)) return;
  // trailing blanks go, leading blanks are part of the value
  const std::string t = ft::trimr(text);
  coCheckKidText(c, key, t);
  putline(c, key, index, coJoin({"\"", t, "\""}));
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
  coPutSection(c, "MAIN");
  coPutText(c, "VARTITLE", 0, m.title);
  coPutText(c, "NAMESTART", 0, m.namestart);
  coPutInt(c, "STARTMODE", 0, m.startmode);
  coPutLog(c, "ISBINFORMAT", 0, m.isbinformat);
  coPutLog(c, "ISCYCLEBCX", 0, m.iscyclebcx);
  coPutLog(c, "ISCYCLEBCY", 0, m.iscyclebcy);
  coPutLog(c, "ISCYCLEBCZ", 0, m.iscyclebcz);
  coPutLog(c, "ISDBGMAIN", 0, m.isdbgmain);
  coPutLog(c, "ISPARINFO", 0, m.isparinfo);
  coPutInt(c, "WAYOFSOLVE", 0, m.wayofsolve);
  coPutLog(c, "ISSTEADY", 0, m.issteady);
  coPutInt(c, "TYPEMESH", 0, m.typemesh);
  coPutInt(c, "NOPHI", 0, count(c.phi));
  coPutInt(c, "NOUSER", 0, count(c.names.user));
  coPutInt(c, "NOUSERSCAL", 0, count(c.names.userscal));
  coPutInt(c, "NOPATCH", 0, n.nopatch);
  coPutInt(c, "NOSOURCE", 0, n.nosource);
  coPutInt(c, "NOBOUND", 0, n.nobound);
  coPutInt(c, "NOFMAT", 0, count(c.names.fmat));
  coPutInt(c, "NOSMAT", 0, count(c.names.smat));
  coPutInt(c, "NOPROPERTY", 0, n.noproperty);
  coPutInt(c, "NOPROPNAME", 0, n.nopropname);
  coPutInt(c, "NOFSMODEL", 0, count(c.names.fsmodel));
  coPutInt(c, "NOFSPARAM", 0, n.nofsparam);
  coPutInt(c, "NOL2MODEL", 0, n.nol2model);
  coPutInt(c, "NORSPEDAT", 0, c.spe.r.count());
  coPutInt(c, "NOISPEDAT", 0, c.spe.i.count());
  coPutInt(c, "NORVSPEDAT", 0, c.spe.v.count());
  coPutInt(c, "NOLSPEDAT", 0, c.spe.l.count());
  coPutInt(c, "NOCSPEDAT", 0, c.spe.c.count());
  coPutInt(c, "TYPEFLOWPHASE", 0, m.typeflowphase);
  coPutInt(c, "TYPEENDSWEEP", 0, c.solver.typeendsweep);
  coPutInt(c, "NX", 0, g.NX);
  coPutInt(c, "NY", 0, g.NY);
  coPutInt(c, "NZ", 0, g.NZ);
  coPutInt(c, "NoCELLS", 0, g.NoCELLS);
  coPutInt(c, "NoFaceALL", 0, g.NoFaceALL);
  coPutInt(c, "NoFaceXYZ", 0, g.NoFaceXYZ);
  coPutInt(c, "NoFaceBS", 0, g.NoFaceBS);
  coPutInt(c, "NoFaceFS", 0, g.NoFaceFS);
  coPutInt(c, "NoNodes", 0, g.NoNodes);
  coPutInt(c, "NFX", 0, g.NFX);
  coPutInt(c, "NFY", 0, g.NFY);
  coPutInt(c, "NFZ", 0, g.NFZ);
  coPutInt(c, "MAXLEVEL", 0, g.MaxLevel);
  coPutLog(c, "ISCUTCELL", 0, g.IsCUTCELL);
  coPutLog(c, "IsSAveVTKbin", 0, m.issavevtkbin);
  coPutLog(c, "IsSaveVTKRES", 0, m.issavevtkres);
  coPutLog(c, "IsSaveKVORRES", 0, m.issavekvorres);
  coPutInt(c, "STEPOUTCP", 0, m.stepoutcp);
  coPutInt(c, "CycleBC_ID_X", 0, g.CycleBC_ID_X);
  coPutInt(c, "CycleBC_ID_Y", 0, g.CycleBC_ID_Y);
  coPutInt(c, "CycleBC_ID_Z", 0, g.CycleBC_ID_Z);
  coPutInt(c, "MODELCELLTONODES", 0, m.modelcelltonodes);
  coPutLog(c, "ISCYCLEBC_INCL", 0, g.IsCycleBC_Incl);
  coPutInt(c, "CYCLEBC_ID_AXY", 0, g.CycleBC_ID_AXY);
  coPutInt(c, "CYCLEBC_ID_BXY", 0, g.CycleBC_ID_BXY);
  coPutReal(c, "VEC_AC_X", 0, g.VecAC[0]);
  coPutReal(c, "VEC_AC_Y", 0, g.VecAC[1]);
  coPutReal(c, "VEC_AC_Z", 0, g.VecAC[2]);
  coPutReal(c, "VEC_BD_X", 0, g.VecBD[0]);
  coPutReal(c, "VEC_BD_Y", 0, g.VecBD[1]);
  coPutReal(c, "VEC_BD_Z", 0, g.VecBD[2]);
}

}  // namespace co
