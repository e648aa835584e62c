/*
 * Sets up a model of particles carried through the unstructured grid: reads its settings from the
 * special data, places the particles on the faces of an inlet patch, sizes their stores and prints
 * the listings. omDPMInit runs readSettings and then setUpStore on one OmDPMState, and IsUseLDPM
 * becomes true when both succeed; the listings and the tracking hooks test it before they act.
 * dpmRunMode, chosen by the first omDPMInit call, decides whether the set-up happens at once or
 * inside a later omDPMTrackAll, and which hook serves the run. Particle, patch, row and face
 * positions count from 1 and at() turns them into vector indices. omDPMFree returns the state to
 * switched off.
 */
#include "omodels/omDPM.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/grid/uskGeom.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"
#include "omodels/omModels.h"
#include "os/atOS.h"

namespace hc {

namespace {

// The special data of the case by kind: each returns whether the datum exists, v untouched
// when it does not.
struct SpeData {
  HcContext& c;
  bool l(std::string_view n, bool& v) const { return get(n, v, acGetLSpeDat); }
  bool i(std::string_view n, std::int32_t& v) const { return get(n, v, acGetISpeDat); }
  bool r(std::string_view n, float& v) const { return get(n, v, acGetRSpeDat); }
  // A text datum cut to len characters, without trailing blanks.
  bool t(std::string_view n, std::string& v, int len) const {
    std::string x;
    if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, n, x)) return false;
    v = ft::trimr(ft::strcopychars(x, len, c.tools.os));
    return true;
  }

 private:
  template <class T, class Get>
  bool get(std::string_view n, T& v, Get g) const {
    // The value is read into a local and copied out on success, which is what lets callers put a
    // default in v first and read over it.
    T x{};
    if (!g(c.cas.SpeDat, c.tools.os, n, x)) return false;
    v = x;
    return true;
  }
};

// Without trailing blanks, so the number can be joined into messages, list names and particle
// names.
std::string numberText(std::int32_t v) {
  return ft::trimr(ft::inttostr(v));
}

// An error of the set-up: the model's first part, or the first part of heat and mass transfer.
bool fail(HcContext& c, std::string_view p2, std::string_view p3 = " ", bool tmo = false) {
  // The constant false lets a check end with "return fail(...)", so a set-up step reports and
  // gives up in one statement.
  acError(c, tmo ? kDpmTitleTMO : kDpmTitle, p2, p3);
  return false;
}

// A vector sized for the particles, or the allocation error of the label.
template <class T>
bool allocate(HcContext& c, std::vector<T>& v, std::size_t n, std::string_view label) {
  try {
    // assign both sizes and zeroes, so a second set-up does not keep values of the first one.
    v.assign(n, T{});
  } catch (const std::exception&) {
    // The exception becomes the program's own allocation error with the label, and the caller
    // gives up on the false.
    acCheckAlloc(c, 1, label);
    return false;
  }
  return true;
}

std::size_t at(std::int32_t i) {
  // The conversion is unsigned, so a number of 0 would turn into a huge index; callers must rule
  // out 0, which several fields use for "none", before they call this.
  return static_cast<std::size_t>(i - 1);
}

// Step 3: the inlet kind.
bool readInletKind(HcContext& c, OmDPMState& s, const SpeData& d) {
  // The placeholder matches neither inlet name, so a missing datum ends in the same error as a
  // misspelt one.
  s.TypeInlet = "?";
  d.t("TypeInlet", s.TypeInlet, 32);
  const ft::OsRule os = c.tools.os;
  s.dpmInletKind = ft::comparestr(s.TypeInlet, "UserSetVolFrac", os) ? kDpmInletFile
                   : ft::comparestr(s.TypeInlet, "VolFrac", os)      ? kDpmInletGroups
                                                                     : 0;
  if (s.dpmInletKind == 0) return fail(c, "не указан правильный параметр TypeInlet");
  // Injected mode spreads the size groups over time (dpmDTInject), and a file inlet has one group
  // only, so the pair is refused here. startState relies on this: it divides by the number of
  // groups less one.
  if (s.dpmInletKind == kDpmInletFile && s.dpmRunMode == kDpmInjected)
    return fail(c, "Нестационарная задача", "необходимо использовать TypeInLet = VolFrac !");
  return true;
}

// Step 4: the inlet patch, a patch of boundary faces.
bool readInletPatch(HcContext& c, OmDPMState& s, const SpeData& d) {
  s.PatchInlet = "?";
  d.t("PatchInlet", s.PatchInlet, 32);
  // The patch number found here is used without another check by the injection-face count, the
  // particle placement and the patch table, so both tests below must come before those steps.
  s.IPatchInlet = acFindPatch(c.cas, c.tools.os, s.PatchInlet);
  const std::string shown = ft::fixlen(s.PatchInlet, 32);
  if (s.IPatchInlet == 0) return fail(c, "не задан входной патч PatchInlet", shown);
  if (c.cas.Patches(s.IPatchInlet).Type != cf::kObjBS)
    return fail(c, "входной патч должен быть Граничным ", shown);
  return true;
}

// Step 5, the size-group inlet: the groups, the injection faces and the inflow settings.
bool readGroupInlet(HcContext& c, OmDPMState& s, const SpeData& d) {
  // These data are optional: readSettings has set the first two to 1, which means one group and an
  // injection at every face of the patch. NoPartInGroup may be negative; its size is then the
  // number of groups and its sign asks for equal groups (dpmSizeGroups).
  d.i("NoPartInGroup", s.NoPartInGroup);
  d.i("PStepFaces", s.PStepFaces);
  d.r("Coef_Rosin", s.Coef_Rosin);
  const std::int32_t groups = std::abs(s.NoPartInGroup);
  // The group tables hold 500 groups.
  if (groups > kDpmMaxGroups)
    return fail(c, ft::trimr(acMsg(c.msg, kMsgDpmGroups)) + " " + numberText(s.NoPartInGroup));
  // Only the unstructured grid has injection faces (the structured one is refused below).
  if (c.cas.IsUnstructured) {
    const TPatch& p = c.cas.Patches(s.IPatchInlet);
    // Counts with the same dpmIsInjectFace test that groupParticles uses to place the particles.
    // The two must agree, because the stores are sized from this count. The count starts from the
    // 0 set in readSettings.
    for (std::int32_t j = 1; j <= static_cast<std::int32_t>(p.fcLIst.size()); ++j)
      if (dpmIsInjectFace(s, c.ugrid.grid, p, j)) ++s.dpmInjFaces;
  }
  // One particle per group and injection face: 5 groups on 8 faces give 40 particles. A PatchInlet
  // without injection faces gives 0.
  s.NoParticles = groups * s.dpmInjFaces;
  if (!d.r("VolFracIN", s.VolFracIN)) return fail(c, "не задан параметр VolFracIN");
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(s.VolFracIN > 0 && s.VolFracIN < 0.99f)) return fail(c, "неверное значение VolFracIN");
  if (!d.r("DPartMEAN", s.DPartMEAN)) return fail(c, "не задан параметр DPartMEAN");
  if (!d.r("DensPartIN", s.DensPartIN)) return fail(c, "не задан параметр DensPartIN");
  // Three groups are the least that dpmSizeGroups spreads over different diameters, and startState
  // divides by the group count less one, so this check also keeps that divisor at 2 or more.
  if (s.dpmRunMode == kDpmInjected && groups <= 2)
    return fail(c, "Нестационарная задача", "необходимо использовать abs(NoPartInGroup) > 2 !");
  return true;
}

// Step 6: heat and mass transfer, in a steady run only.
bool readTMO(HcContext& c, OmDPMState& s, const SpeData& d) {
  s.IsUseTMO = false;
  d.l("IsUseTMO", s.IsUseTMO);
  // An unsteady run drops the request without an error, in injected and deferred mode alike, and
  // the keys below are then not asked for.
  if (!c.cas.Main.isSteady) s.IsUseTMO = false;
  if (!s.IsUseTMO) return true;
  struct Key {
    std::string_view key, text;
    float* v;
  };
  const Key keys[] = {{"TPartIN", "не задана температура частиц", &s.TPartIN},
                      {"dpmCpD", "не задана теплоемкость частиц", &s.dpmCpD},
                      {"dpmHLG", "не задана теплота парообразования", &s.dpmHLG},
                      {"dpmPranG", "не задано число Прандтля смеси", &s.dpmPranG},
                      {"dpmCpG", "не задана теплоемкость смеси", &s.dpmCpG},
                      {"dpmScG", "не задано число Шмитта смеси", &s.dpmScG}};
  // The first missing key ends the step, so one error names one key; all six are required once the
  // transfer is on.
  for (const Key& k : keys)
    if (!d.r(k.key, *k.v)) return fail(c, k.text, k.key, true);
  const ft::OsRule os = c.tools.os;
  // A field of the case, or minus the user variable that stands for it.
  const auto field = [&](std::int32_t phi, std::string_view user) {
    // The sign tells the two sources apart: a positive number is a field of the case, a negative
    // one a user variable, 0 means neither exists. With no such field and iTG as user variable 3
    // the result is -3.
    return phi != 0 ? phi : -acFindUserVar(c.cas, os, user);
  };
  s.dpmITG = field(c.cas.PhiIdx.ITG, "iTG");
  if (s.dpmITG == 0) return fail(c, "не задана поле TG/iTG", " ", true);
  s.dpmICVap = field(acFindPhi(c.cas, os, "C1"), "iCVap");
  if (s.dpmICVap == 0) return fail(c, "не задана поле С1/iCVap", " ", true);
  return true;
}

// Steps 2 to 7: what the case asks for. False after an error, or when the model stays off.
bool readSettings(HcContext& c, OmDPMState& s) {
  const SpeData d{c};
  bool use = false;
  d.l("IsUseLDPM", use);
  // Reset before the switch is looked at, so a model that stays off is left with zero particles
  // and faces, and readGroupInlet can count up from 0.
  s.NoParticles = s.dpmInjFaces = 0;
  s.NoPartInGroup = s.PStepFaces = 1;
  if (!use) return false;
  if (!readInletKind(c, s, d) || !readInletPatch(c, s, d)) return false;
  if (s.dpmInletKind == kDpmInletFile) {
    d.i("NoParticles", s.NoParticles);
    // A count of 0 or less switches the model off without an error, unlike the missing file name
    // or file below.
    if (s.NoParticles <= 0) {
      s.NoParticles = 0;
      return false;
    }
    if (!d.t("PartFile", s.PartFile, 128))
      return fail(c, "не задан файл исходных данных частиц", "параметр PartFile");
    s.PartFile = ft::trim(s.PartFile);
    const std::string path = ft::findinputfile(s.PartFile, c.tools.os);
    if (path.empty() || !ft::isfileexists(path))
      return fail(c, "отсутствует файл исходных данных частиц", s.PartFile);
    // A file inlet takes its amounts from the mass rates of the file; -1 lies outside the range
    // readGroupInlet accepts and so cannot be mistaken for a volume fraction that was read.
    s.VolFracIN = -1;
    // Treating the file as one group with NoParticles places keeps the numbering "place + (group -
    // 1) · dpmInjFaces" valid for both inlet kinds; readTraces depends on it.
    s.dpmInjFaces = s.NoParticles;
    s.NoPartInGroup = 1;
    d.i("WFM.NoPartJet", s.NoPartJet);
  } else if (!readGroupInlet(c, s, d)) {
    return false;
  }
  if (!readTMO(c, s, d)) return false;
  // The parallel and structured refusals come last, so an error in the settings themselves is
  // reported ahead of them, and a case with the model off is not refused. The steps after this can
  // rely on one process and on c.ugrid.
  if (c.run.IsParallel) return fail(c, "нельзя использовать в параллельном режиме");
  if (c.cas.IsStructured) return fail(c, "нельзя использовать структурные сетки");
  return true;
}

// Step 8: the per-particle arrays (and the time-step states in mode 2).
bool allocateStore(HcContext& c, OmDPMState& s) {
  DpmStore& st = s.store;
  const std::size_t n = static_cast<std::size_t>(s.NoParticles);
  for (std::vector<float>* v : {&st.dpart, &st.denspart, &st.numrate, &st.massrate})
    if (!allocate(c, *v, n, "DPART")) return false;
  if (!allocate(c, st.xyz_in, n, "DPART") || !allocate(c, st.vel_in, n, "DPART") ||
      !allocate(c, st.icell_in, n, "DPART") || !allocate(c, st.iface_in, n, "DPART") ||
      !allocate(c, st.namepart, n, "DPART") || !allocate(c, st.statepart, n, "DPART"))
    return false;
  // TransState keeps its length of 0 in the other modes, so the loops over it elsewhere simply do
  // nothing there.
  if (s.dpmRunMode == kDpmInjected && !allocate(c, st.TransState, n, "TransState")) return false;
  return true;
}

// Step 9, the size-group inlet: one particle per group and injection face, at the face centre.
void groupParticles(HcContext& c, OmDPMState& s) {
  // Fills the diameters and volume fractions of the groups; the loops below set where each
  // particle starts, not its size.
  dpmSizeGroups(s);
  const UskGrid& g = c.ugrid.grid;
  const TPatch& p = c.cas.Patches(s.IPatchInlet);
  DpmStore& st = s.store;
  for (std::int32_t k = 1; k <= std::abs(s.NoPartInGroup); ++k) {
    // m numbers the injection faces within one group and restarts for the next, while j runs over
    // all faces of the patch. The two differ as soon as faces are skipped.
    std::int32_t m = 0;
    for (std::int32_t j = 1; j <= static_cast<std::int32_t>(p.fcLIst.size()); ++j) {
      if (!dpmIsInjectFace(s, g, p, j)) continue;
      ++m;
      // Groups are stored one after the other. With 4 injection faces, group 2 and face 3 give
      // particle (2 - 1) · 4 + 3 = 7, named "Part.3.2".
      const std::size_t i = at((k - 1) * s.dpmInjFaces + m);
      const std::int32_t b = p.fcLIst[at(j)];
      st.icell_in[i] = g.facebs(b).Cell;
      // A boundary face is stored as its negative number, the same sign rule as in the face lists
      // of dpmBuildCellFaces, so it cannot be taken for an inner face.
      st.iface_in[i] = -b;
      st.xyz_in[i] = g.facebs(b).Centre;
      st.namepart[i] = dpmPartName(m, k);
    }
  }
}

// The lines of a text file; false when it cannot be opened.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
  os::Unit u;
  if (!u.open_text_input(path)) return false;
  for (std::string l; u.read_line(l);) lines.push_back(l);
  return true;
}

// Step 9, the file inlet: the particles of the file, each placed on the inlet patch.
bool fileParticles(HcContext& c, OmDPMState& s) {
  DpmStore& st = s.store;
  std::vector<std::string> lines;
  const std::string path = ft::findinputfile(s.PartFile, c.tools.os);
  // The whole file is parsed before a particle is placed, so a broken file is reported as such and
  // not as a particle off the patch. ok carries a failure from the opening through the title to
  // the last particle read.
  bool ok = readLines(path, lines);
  ft::LinesSource src(lines);
  std::string title;
  const ft::FRef head[] = {ft::FText{&title, 32}};
  ok = ok && ft::listread(src, head) == ft::FReadStatus::Ok;
  for (std::int32_t i = 1; ok && i <= s.NoParticles; ++i) {
    const std::size_t k = at(i);
    // Nine values per particle in this order: position, velocity, diameter, density, mass rate.
    // The listing prints density before diameter, so its columns do not give the file's order.
    std::array<float, 3>&x = st.xyz_in[k], &u = st.vel_in[k];
    const ft::FRef outs[] = {&x[0], &x[1],        &x[2],           &u[0],          &u[1],
                             &u[2], &st.dpart[k], &st.denspart[k], &st.massrate[k]};
    ok = ft::listread(src, outs) == ft::FReadStatus::Ok;
    if (!ok) break;
    // Particles per unit of time: the mass rate divided by the mass of one sphere, diameter³ · π/6
    // · density. The number rate is derived here and is not a column of the file.
    st.numrate[k] =
        st.massrate[k] / (st.dpart[k] * st.dpart[k] * st.dpart[k] * 0.5235984f * st.denspart[k]);
    const std::int32_t w = s.NoPartJet;
    // Rounds up, so w consecutive particles share a jet. With w = 3, particle 5 gives jet (5 + 2)
    // / 3 = 2 and place 5 - 3 = 2, hence "Part.2.2". With w of 0 or less every particle is its own
    // jet, and particle 5 is "Part.5.1".
    const std::int32_t jet = w > 0 ? (i + w - 1) / w : i;
    st.namepart[k] = dpmPartName(jet, w > 0 ? i - (jet - 1) * w : 1);
  }
  if (!ok) return fail(c, "неверная структура файла исходных данных частиц", s.PartFile);
  const UskGrid& g = c.ugrid.grid;
  const TPatch& p = c.cas.Patches(s.IPatchInlet);
  for (std::int32_t i = 1; i <= s.NoParticles; ++i) {
    const std::size_t k = at(i);
    // The search works in double precision and moves the point onto the face it finds; the moved
    // point goes back to the store in single precision, so xyz_in no longer holds the file's exact
    // coordinates.
    std::array<double, 3> x{st.xyz_in[k][0], st.xyz_in[k][1], st.xyz_in[k][2]};
    if (!dpmFindInletFace(g, p, x, st.icell_in[k], st.iface_in[k]))
      return fail(c, "Частица # " + numberText(i), "не на входном патче!");
    for (std::size_t a = 0; a < 3; ++a) st.xyz_in[k][a] = static_cast<float>(x[a]);
  }
  return true;
}

// Step 10: the settings of the tracking.
void readTracking(HcContext& c, OmDPMState& s) {
  // All of these are optional: a missing datum leaves the value the state already has.
  const SpeData d{c};
  d.r("SigmaG", s.SigmaG);
  d.r("We_ReBound_MIN", s.We_ReBound_MIN);
  d.r("We_ReBound_MAX", s.We_ReBound_MAX);
  d.r("We_SPLASH", s.We_SPLASH);
  d.r("dpmMaxTime", s.dpmMaxTime);
  d.i("dpmMaxTrackStep", s.dpmMaxTrackStep);
  d.r("dpmCriDTIME", s.dpmCriDTIME);
  d.l("IsUseGravForce", s.IsUseGravForce);
}

// Step 11: the saved user variables the tracking fills, zeroed.
void zeroUserVars(HcContext& c, OmDPMState& s) {
  DpmUserVars& u = s.uvars;
  const UskGrid& g = c.ugrid.grid;
  cf::Array<float, 2>& F4 = c.fields.usF4;
  const std::pair<std::string_view, std::int32_t*> vars[] = {{"PVolFrac", &u.PVolFrac},
                                                             {"PMassFrac", &u.PMassFrac},
                                                             {"NP_Vol", &u.NP_Vol},
                                                             {"MassSource", &u.MassSource},
                                                             {"QVSource", &u.QVSource}};
  for (const auto& [name, index] : vars) {
    *index = acFindSavedUserVar(c.cas, c.tools.os, name);
    // The index stays 0 for a variable the case does not save, so a user of DpmUserVars must test
    // it before writing. Zeroing covers the own cells IpCVF..IpCVL.
    if (*index == 0 || F4.empty()) continue;
    for (std::int32_t cell = g.IpCVF; cell <= g.IpCVL; ++cell) F4(cell, *index) = 0;
  }
}

// Step 12: the boundary patches with their rebound coefficients; the counters.
bool buildBoundPatches(HcContext& c, OmDPMState& s) {
  // The table is built aside and moved in at the end, so a failed allocation leaves s.BoundPatches
  // as it was.
  std::vector<BoundPatchRec> rows;
  try {
    for (std::int32_t ip = 1; ip <= c.cas.Patches.size(); ++ip) {
      const TPatch& p = c.cas.Patches(ip);
      // Other patch types are skipped, so a row number is not a patch number: with patches 1 and 3
      // on the boundary and 2 elsewhere, patch 3 is row 2.
      if (p.Type != cf::kObjBS) continue;
      BoundPatchRec r;
      r.name = ft::fixlen(ft::trimr(p.Name), kDpmNameLen);
      r.id = p.ObjID;
      r.wall = p.IsWall;
      if (r.wall) {
        const std::string base = ft::trimr(p.Name);
        // Both coefficients of a wall stay 1 unless the special data hold "<patch>.REFL_N" or
        // "<patch>.REFL_T"; each is looked up separately, so one may be given without the other.
        r.REFL_N = r.REFL_T = 1;
        if (float v = 0; acGetRSpeDat(c.cas.SpeDat, c.tools.os, base + ".REFL_N", v)) r.REFL_N = v;
        if (float v = 0; acGetRSpeDat(c.cas.SpeDat, c.tools.os, base + ".REFL_T", v)) r.REFL_T = v;
      }
      rows.push_back(r);
      // The inlet is remembered by its row, since the statistics take the incoming totals from
      // that row. readInletPatch has made sure it is a boundary patch, so the loop does reach it.
      if (ip == s.IPatchInlet) s.dpmInletRow = static_cast<std::int32_t>(rows.size());
    }
  } catch (const std::exception&) {
    acCheckAlloc(c, 1, "BoundPatches");
    return false;
  }
  s.BoundPatches = std::move(rows);
  s.NoBoundPatches = static_cast<std::int32_t>(s.BoundPatches.size());
  s.NoEXIT = s.NoSTICK = s.NoSPLASH = s.NoEVAPOR = s.NoSTAG = s.NoNOFACES = 0;
  s.dpmVolEvap = {};
  return true;
}

// Step 13: the track lists of every particle.
bool createTrackLists(HcContext& c, OmDPMState& s) {
  const UskGrid& g = c.ugrid.grid;
  // The starting capacity of each list, taken from the grid size: 100 × 50 × 20 cells give 2 · 170
  // = 340 values. It applies to every list of every particle, so MaxTrackSize weighs heavily on
  // memory; lists can still grow in dpmTrackAppend.
  s.MaxTrackSize = 2 * (g.NFX + g.NFY + g.NFZ);
  SpeData{c}.i("MaxTrackSize", s.MaxTrackSize);
  for (const DpmTrackArray& a : dpmTrackArrays(s.store)) {
    try {
      // Reserving first brings a shortage of memory for the outer vector into this try block; the
      // assign in dpmInitTrackLists then fits in the reserved room.
      a.lists->reserve(static_cast<std::size_t>(s.NoParticles));
    } catch (const std::exception&) {
      acCheckAlloc(c, 1, "savXXX");
      return false;
    }
    dpmInitTrackLists(c, a.name, *a.lists, s.NoParticles, s.MaxTrackSize);
  }
  return true;
}

// Step 14: the turbulent dispersion, with the turbulence fields of the case only.
bool readTurbulence(HcContext& c, OmDPMState& s) {
  const SpeData d{c};
  s.IsPartTURB = false;
  d.l("IsPartTURB", s.IsPartTURB);
  d.r("dpmConstTE", s.dpmConstTE);
  d.l("dpmIsRandomTE", s.dpmIsRandomTE);
  std::string eim = "VarAllEIM";
  d.t("dpmModelEIM", eim, 32);
  const ft::OsRule os = c.tools.os;
  // A missing datum gives 3 through the default text above, while an unknown text gives 1, which
  // the listing shows as "ConstEIM".
  s.dpmEIMKind = ft::comparestr(eim, "VarFluctEIM", os) ? 2
                 : ft::comparestr(eim, "VarAllEIM", os) ? 3
                                                        : 1;
  // Tested before the turbulence fields are looked at, so an injected run that asks for dispersion
  // is an error even when the case has no such fields.
  if (s.dpmRunMode == kDpmInjected && s.IsPartTURB)
    return fail(c, "Нестационарная задача", "нельзя использовать IsPartTURB = .TRUE. !");
  const AcPhiIndex& x = c.cas.PhiIdx;
  // Dispersion needs IKTUR together with IEPSTUR or IOMTUR; without them the request is dropped
  // silently, and the listing then shows the switch as off.
  s.IsPartTURB = s.IsPartTURB && x.IKTUR != 0 && (x.IEPSTUR != 0 || x.IOMTUR != 0);
  return true;
}

// Step 15: the eddy state, the generators and the injection times.
void startState(HcContext& c, OmDPMState& s) {
  s.eddy = DpmEddy{};
  ft::randomuniform(s.random, true);
  ft::randomgauss(s.random, true);
  s.TimeInjectBeg = s.TimeInjectEnd = s.dpmDTInject = 0;
  if (s.dpmRunMode != kDpmInjected) return;
  // The injection spans the run unless the two data below narrow it, so the defaults must be set
  // before they are read.
  s.TimeInjectBeg = static_cast<float>(c.tgrid.RunBegTime);
  s.TimeInjectEnd = static_cast<float>(c.tgrid.RunEndTime);
  const SpeData d{c};
  d.r("TimeInjectBeg", s.TimeInjectBeg);
  d.r("TimeInjectEnd", s.TimeInjectEnd);
  // Group k starts at TimeInjectBeg + (k - 1) · dpmDTInject, so the first and last groups fall on
  // the two ends. From 0 to 1 s, 5 groups give a step of 0.25 and starts at 0, 0.25, 0.5, 0.75 and
  // 1. More than two groups are guaranteed by readGroupInlet.
  s.dpmDTInject =
      (s.TimeInjectEnd - s.TimeInjectBeg) / static_cast<float>(std::abs(s.NoPartInGroup) - 1);
}

// Steps 16 and 17: the debug keys and the trace file of the selected particle.
void readTraces(HcContext& c, OmDPMState& s) {
  const SpeData d{c};
  d.l("isPART_DBG", s.isPART_DBG);
  d.i("iNOFACE_Part", s.iNOFACE_Part);
  d.i("iNOFACE_Group", s.iNOFACE_Group);
  d.i("iSTAG_Part", s.iSTAG_Part);
  d.i("iSTAG_Group", s.iSTAG_Group);
  d.i("iTURB_Part", s.iTURB_Part);
  d.i("iTURB_Group", s.iTURB_Group);
  // Without an open debug unit the debug switch and the turbulence selection are cleared; the
  // other two selections keep their values.
  if (!c.units.isOpen(kLuDebug)) {
    s.isPART_DBG = false;
    s.iTURB_Part = s.iTURB_Group = 0;
  }
  d.i("iPartOut_Part", s.iPartOut_Part);
  d.i("iPartOut_GRoup", s.iPartOut_GRoup);
  // 0 means no traced particle. It is replaced only after the file has opened, so a failed open
  // leaves the trace off rather than stopping the run.
  s.dpmTracePart = 0;
  if (s.iPartOut_Part <= 0 || s.iPartOut_GRoup <= 0) return;
  // The same numbering as in groupParticles: iPartOut_GRoup is the place among the injection faces
  // and iPartOut_Part the size group. With 4 faces, GRoup 3 and Part 2 give particle 7. For a file
  // inlet dpmInjFaces equals NoParticles, so Part must be 1 and GRoup is the particle's number in
  // the file.
  const std::int32_t p = s.iPartOut_GRoup + (s.iPartOut_Part - 1) * s.dpmInjFaces;
  if (p > s.NoParticles) return;
  const std::string name = c.main.CaseBase + "_" + ft::trimr(s.store.namepart[at(p)]) + ".dat";
  if (s.dpmTraceFile.open_text(name, os::OpenStatus::Unknown)) s.dpmTracePart = p;
}

// Steps 8 to 17 of a set-up whose settings passed their checks.
bool setUpStore(HcContext& c, OmDPMState& s) {
  if (!allocateStore(c, s)) return false;
  try {
    // As with the track lists, the outer vector gets its room here, where a failure can be
    // reported; dpmBuildCellFaces then assigns within it.
    s.cellfacesid.reserve(static_cast<std::size_t>(c.ugrid.grid.NoCells));
  } catch (const std::exception&) {
    acCheckAlloc(c, 1, "DPART");
    return false;
  }
  if (s.dpmInletKind == kDpmInletFile) {
    if (!fileParticles(c, s)) return false;
  } else {
    groupParticles(c, s);
  }
  readTracking(c, s);
  zeroUserVars(c, s);
  if (!buildBoundPatches(c, s)) return false;
  dpmBuildCellFaces(c.ugrid.grid, s.cellfacesid);
  // Has an effect in injected mode only, where the vector has one entry per particle; they all
  // wait until their group's time.
  for (DpmTransState& t : s.store.TransState) t.state = kDpmWaitInject;
  if (!createTrackLists(c, s) || !readTurbulence(c, s)) return false;
  startState(c, s);
  // Must follow the placement of the particles, because the trace file is named after the stored
  // particle name.
  readTraces(c, s);
  return true;
}

// The stop of a tracking driver that a run reaches before it is built.
void notBuilt(HcContext& c, std::string_view driver) {
  acStopNotAvailable(c, driver, " ");
}

// Writes the values with the format as lines of the listing.
void listLine(os::Unit& u, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  const ft::FFormat f(fmt);
  const std::vector<ft::FArg> a(args);
  // One format can yield several records: a leading slash, as in "(/a)", gives an empty line
  // before the text.
  for (const std::string& r : ft::fwrite_records(f, a)) u.write_line(r);
}

// The listing unit of process 0, null when it is not open.
os::Unit* listingUnit(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return nullptr;
  return &c.units[kLuListing].file;
}

// A name in a column of 16 characters.
std::string column16(std::string_view name) {
  return acFixChars(name, kDpmNameLen);
}

void printSizeGroups(HcContext& c, const OmDPMState& s, os::Unit& u) {
  acPrintItemReal(c, "Объемная доля частиц на входе", ' ', s.VolFracIN, " ");
  acPrintItemInt(c, "Число частиц в группе", s.NoPartInGroup);
  acPrintItemReal(c, "Средний Диаметр Частицы", ' ', s.DPartMEAN, " м");
  acPrintItemReal(c, "Rosin-Rammler коэффициент", ' ', s.Coef_Rosin, " ");
  acPrintItemReal(c, "Плотность частицы", ' ', s.DensPartIN, " кг/м^3");
  // The table is left out for a single group and also for a negative NoPartInGroup, whose groups
  // all have the mean diameter.
  if (s.NoPartInGroup <= 1) return;
  acPrintHeader(c, 40, "Распределение объемной фракции по диаметрам");
  u.write_line(" - # ----  DPART, мкм --- VolFrac --- VolFrac/DeltaDT");
  // Two groups of the mean diameter have no step: their density column is 0.
  const float step = s.dpartgroup[1] - s.dpartgroup[0];
  float sum = 0;
  for (std::int32_t k = 1; k <= s.NoPartInGroup; ++k) {
    const float d = s.dpartgroup[at(k)], f = s.volfracgroup[at(k)];
    // The diameter is shown in µm and the last column is the fraction per µm: a fraction of 0.2
    // over a step of 10 µm (1e-5 m) gives 0.2 / 1e-5 · 1e-6 = 0.02.
    listLine(u, "(i4,3(1x,1PG11.4))",
             {std::int64_t{k}, d * 1000000.0f, f, step != 0 ? f / step * 1e-6f : 0.0f});
    sum += f;
  }
  listLine(u, "(a,1PG11.4)", {"Сумма VolFrac ........=", sum});
}

void printFileParticles(HcContext& c, const OmDPMState& s, os::Unit& u) {
  acPrintItemText(c, "Файл с начальными данными частиц", s.PartFile);
  listLine(u, "(/a)",
           {" - # --- X ------- Y ------- Z ------- UX ------- UY ------- UZ ------- Dens "
            "------- Diam ------- NumRate ------- MassRate ---"});
  const DpmStore& st = s.store;
  for (std::int32_t i = 1; i <= s.NoParticles; ++i) {
    const std::size_t k = at(i);
    const std::array<float, 3>&x = st.xyz_in[k], &v = st.vel_in[k];
    listLine(u, "(i4,10(1x,1PG9.2))",
             {std::int64_t{i}, x[0], x[1], x[2], v[0], v[1], v[2], st.denspart[k], st.dpart[k],
              st.numrate[k], st.massrate[k]});
  }
}

// A table of one of the three totals of every patch row.
void printPatchTotals(os::Unit& u, const OmDPMState& s, std::array<float, 3> BoundPatchRec::*m) {
  listLine(u, "(/a)",
           {" - # --- Name --- NumRate [1/Сек] --- VolRate [м^3/Сек] --- MassRate [кг/Сек] ---"});
  for (std::int32_t r = 1; r <= s.NoBoundPatches; ++r) {
    const BoundPatchRec& b = s.BoundPatches[at(r)];
    // The member pointer picks exit, evapor or splash, so one routine prints all three tables; the
    // elements are number, volume and mass rate in that order.
    const std::array<float, 3>& v = b.*m;
    listLine(u, "(i3,2x,a,3(1x,g13.4))", {std::int64_t{r}, column16(b.name), v[0], v[1], v[2]});
  }
}

// A percentage of the particles: count / (NoParticles · 0.01), 0 without particles.
float percentOf(const OmDPMState& s, std::int32_t count) {
  if (s.NoParticles == 0) return 0;
  // With 200 particles a count of 50 gives 50 / 2 = 25. Dividing by the float product avoids an
  // integer division.
  return static_cast<float>(count) / (static_cast<float>(s.NoParticles) * 0.01f);
}

void countLine(os::Unit& u, const OmDPMState& s, std::string_view label, std::int32_t n) {
  listLine(u, "(a,i7,a,f6.1,a)", {label, std::int64_t{n}, " ,", percentOf(s, n), " %"});
}

// 100 · part / |whole|; 0 when nothing came in.
float share(float part, float whole) {
  // Only the whole loses its sign, so an inlet total of either sign serves as 100 % and a negative
  // part still shows as negative: 3 of -12 gives 25.
  const float w = std::abs(whole);
  return w != 0 ? 100.0f * part / w : 0.0f;
}

}  // namespace

// ---- the set-up ------------------------------------------------------------------------------

void omDPMInit(HcContext& c, OmDPMState& s, std::int32_t kind) {
  // The first call (kind 1) settles the run mode. A steady run sets up now; an unsteady one with
  // ILTimeMakeLDPM above 0 returns here and waits for the kind 2 call of omDPMTrackAll; any other
  // unsteady run is injected and sets up now.
  if (kind == 1) {
    s.dpmRunMode = kDpmSteady;
    if (!c.cas.Main.isSteady) {
      // Zeroed before reading, so a case without this datum falls into injected mode.
      s.ILTimeMakeLDPM = 0;
      SpeData{c}.i("ILTimeMakeLDPM", s.ILTimeMakeLDPM);
      s.dpmRunMode = s.ILTimeMakeLDPM > 0 ? kDpmDeferred : kDpmInjected;
      if (s.dpmRunMode == kDpmDeferred) return;
    }
  } else if (s.dpmRunMode != kDpmDeferred) {
    return;
  }
  // Stays false through the whole set-up, so a step that gives up leaves the hooks and listings
  // inactive even though parts of the store may be filled.
  s.IsUseLDPM = false;
  if (readSettings(c, s) && setUpStore(c, s)) {
    s.IsUseLDPM = true;
    return;
  }
  // Switched off, or an error (which a serial run has reported and stopped at already).
  acCheckErrors(c);
}

void omDPMFree(OmDPMState& s) {
  // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
  for (DpmCellFaces& f : s.cellfacesid) std::vector<std::int32_t>().swap(f.faces);
  std::vector<DpmCellFaces>().swap(s.cellfacesid);
  // The lists are released one by one while s.store still holds them; replacing the store has to
  // come after this loop.
  for (const DpmTrackArray& a : dpmTrackArrays(s.store)) {
    for (ft::TRlist& l : *a.lists) l.rlistfree();
    std::vector<ft::TRlist>().swap(*a.lists);
  }
  s.store = DpmStore{};
  s.BoundPatches.clear();
  s.NoBoundPatches = s.dpmInletRow = 0;
  if (s.dpmTraceFile.is_open()) s.dpmTraceFile.close();
  s.dpmTracePart = 0;
  s.IsUseLDPM = false;
}

// ---- the store -------------------------------------------------------------------------------

void dpmBuildCellFaces(const UskGrid& g, std::vector<DpmCellFaces>& cellfacesid) {
  // A 3D cell starts with 7 slots and others with 5, one more than the 6 or 4 faces of a plain box
  // or rectangle. Cells with more neighbours grow in dpmAddCellFace.
  const bool threeD = g.NFX > 1 && g.NFY > 1 && g.NFZ > 1;
  cellfacesid.assign(static_cast<std::size_t>(g.NoCells), DpmCellFaces{});
  for (DpmCellFaces& f : cellfacesid) f.faces.assign(threeD ? 7 : 5, 0);
  // An inner face goes into the lists of both its cells under its positive number, a boundary face
  // into the list of its one cell under its negative number. 0 marks a free slot, which works
  // because faces count from 1.
  for (std::int32_t k = 1; k <= g.IFXYZ_L; ++k) {
    dpmAddCellFace(cellfacesid, g.posCell(k), k);
    dpmAddCellFace(cellfacesid, g.negCell(k), k);
  }
  for (std::int32_t b = 1; b <= g.IFBS_L; ++b) dpmAddCellFace(cellfacesid, g.facebs(b).Cell, -b);
}

void dpmAddCellFace(std::vector<DpmCellFaces>& cellfacesid, std::int32_t cell, std::int32_t face) {
  std::vector<std::int32_t>& l = cellfacesid[at(cell)].faces;
  // Entries fill from the front, so the used part ends at the first 0 or, when the list is full,
  // at its size; a reader has to check both.
  const auto free = std::ranges::find(l, 0);
  if (free != l.end()) {
    *free = face;
    return;
  }
  const std::size_t n = l.size();
  // A full list grows by four zeroed slots: the eighth face of a 3D cell takes the list from 7 to
  // 11 slots and leaves three free.
  l.resize(n + 4, 0);
  l[n] = face;
}

void dpmInitTrackLists(HcContext& c, std::string_view name, std::vector<ft::TRlist>& lists,
                       std::int32_t NoParticles, std::int32_t capacity) {
  lists.assign(static_cast<std::size_t>(NoParticles), ft::TRlist{});
  HcContext* ctx = &c;
  for (std::int32_t i = 1; i <= NoParticles; ++i) {
    ft::TRlist& l = lists[at(i)];
    // Set before rlistinit so that a failure of the initialisation itself is reported too. The
    // handler keeps the address of c, so the context must outlive the lists.
    l.onerror = [ctx](int code, const std::string& list, std::int32_t index) {
      dpmListError(*ctx, code, list, index);
    };
    // The particle number becomes part of the list's name, so an error message shows which one
    // failed, for instance "savX(12)".
    l.rlistinit(std::string(name) + "(" + numberText(i) + ")", capacity, ft::TRlist::Real4);
  }
}

void dpmListError(HcContext& c, int kind, std::string_view name, std::int32_t index) {
  const std::string_view text = kind == ft::kRlistInitFailed ? " Выделение памяти массиву"
                                : kind == ft::kRlistGrowFailed ? " Расширение памяти массива"
                                                               : " Выход за границу массива";
  acError(c, kDpmTitle, ft::trim(text) + " \"" + ft::trimr(name) + "\"",
          "Индекс массива= " + numberText(index));
}

void dpmTrackAppend(ft::TRlist& list, float value) {
  if (list.rlistcount() >= list.rlistcapacity()) {
    std::int32_t status = 0;
    // A full list grows by its own step. When that fails the value is dropped after the error
    // report, and the list keeps what it held.
    list.rlistresize(list.step(), status);
    if (status != 0 && list.onerror)
      list.onerror(ft::kRlistGrowFailed, list.name(), list.rlistcapacity());
    if (status != 0) return;
  }
  list.rlistaddreal(value);
}

std::array<DpmTrackArray, 18> dpmTrackArrays(DpmStore& st) {
  // The one table that createTrackLists and omDPMFree both walk: a new list in DpmStore must be
  // added here, and the array size raised, or it is neither initialised nor released. The pointers
  // refer into st and hold only while that object lives.
  return {{{"savX", &st.savX},
           {"savY", &st.savY},
           {"savZ", &st.savZ},
           {"savVEL", &st.savVEL},
           {"savVELRel", &st.savVELRel},
           {"savTIME", &st.savTIME},
           {"savRE", &st.savRE},
           {"savWE", &st.savWE},
           {"savDTime", &st.savDTime},
           {"savRestTimeEddy", &st.savRestTimeEddy},
           {"savVelTurb", &st.savVelTurb},
           {"savDPART", &st.savDPART},
           {"savTPART", &st.savTPART},
           {"savNU", &st.savNU},
           {"savSH", &st.savSH},
           {"savDelTGP", &st.savDelTGP},
           {"savCVapSAT", &st.savCVapSAT},
           {"savLNCVap", &st.savLNCVap}}};
}

// ---- the injection -------------------------------------------------------------------------

bool dpmIsInjectFace(const OmDPMState& s, const UskGrid& g, const TPatch& inlet, std::int32_t j) {
  // A positive step takes face 1 and the multiples of the step: with a step of 3 and 7 faces these
  // are 1, 3 and 6. A step of 0 or less chooses by the level of the cell behind the face instead:
  // -2 takes cells of level 2 and below.
  if (s.PStepFaces > 0) return j == 1 || j % s.PStepFaces == 0;
  const std::int32_t b = inlet.fcLIst[at(j)];
  return g.cells(g.facebs(b).Cell).level <= -s.PStepFaces;
}

float dpmRosinRammler(const OmDPMState& s, float d) {
  // Every particle is larger than a diameter of 0 or less.
  if (d <= 0) return 1;
  // The fraction of particles larger than d: at d equal to DPartMEAN it is exp(-1), about 0.37.
  // The early return matters for the first group, whose lower bound d - h/2 can be negative, where
  // pow with a fractional exponent gives NaN.
  return std::exp(-std::pow(d / s.DPartMEAN, s.Coef_Rosin));
}

void dpmSizeGroups(OmDPMState& s) {
  s.dpartgroup.fill(0);
  s.volfracgroup.fill(0);
  const std::int32_t n = s.NoPartInGroup;
  // Two groups or fewer, and any negative number, get the mean diameter and equal shares: -5 gives
  // five groups of 0.2. In that case the diameters have no step between them.
  if (n <= 2) {
    const std::int32_t a = std::abs(n);
    for (std::int32_t k = 1; k <= a; ++k) {
      s.dpartgroup[at(k)] = s.DPartMEAN;
      s.volfracgroup[at(k)] = 1.0f / static_cast<float>(a);
    }
    return;
  }
  const float e = 1.0f / s.Coef_Rosin;
  // Inverts the distribution of dpmRosinRammler for the end diameters: about 99.5 % of the
  // particles are larger than dmin (exp(-0.00534)) and about 0.5 % larger than dmax
  // (exp(-5.2986)).
  const float dmin = s.DPartMEAN * std::pow(0.0053402185f, e);
  const float dmax = s.DPartMEAN * std::pow(5.298645f, e);
  const float h = (dmax - dmin) / static_cast<float>(n - 1);
  float sum = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const float d = dmin + static_cast<float>(k - 1) * h;
    s.dpartgroup[at(k)] = d;
    // Each group takes the share between the midpoints to its neighbours. With mean 1, coefficient
    // 1 and 5 groups, h is 1.323, group 2 lies at 1.329 and gets exp(-0.667) - exp(-1.990) =
    // 0.377.
    s.volfracgroup[at(k)] = dpmRosinRammler(s, d - h / 2) - dpmRosinRammler(s, d + h / 2);
    sum += s.volfracgroup[at(k)];
  }
  // The bands leave out the particles above dmax + h/2, so the raw shares add up to slightly less
  // than 1 (0.997 in the same example); the division brings the sum to 1.
  for (std::int32_t k = 1; k <= n; ++k) s.volfracgroup[at(k)] /= sum;
}

bool dpmFindInletFace(const UskGrid& g, const TPatch& inlet, std::array<double, 3>& point,
                      std::int32_t& cell, std::int32_t& face) {
  // Zero cell and face go with a false result, and the point is then left as given.
  cell = face = 0;
  bool found = false;
  for (const std::int32_t b : inlet.fcLIst) {
    UskFaceNodes nodes{};
    uskGetFaceBSNodes(g, false, b, nodes);
    std::array<double, 3 * kUskFaceNodeSlots> xyz{};
    int n = 0;
    for (const std::int32_t v : nodes) {
      // A face with fewer nodes than slots ends at the first 0, so n is the real number of
      // corners.
      if (v == 0) break;
      for (std::size_t a = 0; a < 3; ++a) xyz[3 * static_cast<std::size_t>(n) + a] = g.nodes(v)[a];
      ++n;
    }
    const UskFaceBS& r = g.facebs(b);
    const double u[3] = {r.Normal[0], r.Normal[1], r.Normal[2]};
    double x[3], normal[3];
    if (n == 0 || !ft::IsCrossPoligon(n, xyz.data(), point.data(), u, x, normal)) continue;
    const auto dist = [](const double* p, const double* q) {
      return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                       (p[2] - q[2]) * (p[2] - q[2]));
    };
    // The largest distance from the first corner to another one, used as the tolerance: on a unit
    // square the point may lie up to 1.41 from the face. Without this limit a far point in line
    // with the face would be accepted.
    double size = 0;
    for (int k = 1; k < n; ++k)
      size = std::max(size, dist(xyz.data(), xyz.data() + 3 * static_cast<std::size_t>(k)));
    if (dist(point.data(), x) > size) continue;
    cell = r.Cell;
    face = -b;
    // The loop does not stop at a hit: a later face that also matches replaces the result, and it
    // is tested from the point already moved onto the earlier face.
    point = {x[0], x[1], x[2]};
    found = true;
  }
  return found;
}

std::string dpmPartName(std::int32_t a, std::int32_t b) {
  // The result has a fixed width, so code that builds a file name from it trims it first.
  return ft::fixlen("Part." + numberText(a) + "." + ft::inttostr(b), kDpmNameLen);
}

// ---- the listings --------------------------------------------------------------------------

void omDPMPrint(HcContext& c, const OmDPMState& s, std::int32_t kind) {
  if (!s.IsUseLDPM) return;
  // Lets a deferred run print from the kind 2 call after its late set-up, and the other modes from
  // kind 1, so the settings are not listed twice.
  if ((kind == 1) == (s.dpmRunMode == kDpmDeferred)) return;
  os::Unit* lst = listingUnit(c);
  if (lst == nullptr) return;
  os::Unit& u = *lst;
  acPrintHeader(c, 40, "LDPM: Дискретная Двухфазная Модель");
  acPrintItemInt(c, "Число частиц", s.NoParticles);
  acPrintItemText(c, "Входной патч", s.PatchInlet);
  acPrintItemReal(c, "SigmaG", ' ', s.SigmaG, " ");
  acPrintItemReal(c, "We_ReBound_MIN", ' ', s.We_ReBound_MIN, " ");
  acPrintItemReal(c, "We_ReBound_MAX", ' ', s.We_ReBound_MAX, " ");
  acPrintItemReal(c, "We_SPLASH", ' ', s.We_SPLASH, " ");
  acPrintItemReal(c, "dpmMaxTime", ' ', s.dpmMaxTime, " сек");
  acPrintItemInt(c, "dpmMaxTrackStep", s.dpmMaxTrackStep);
  acPrintItemReal(c, "dpmCriDTIME", ' ', s.dpmCriDTIME, " ");
  acPrintItemLogical(c, "IsUseGravForce", s.IsUseGravForce);
  acPrintItemLogical(c, "Учет турбулентных пульсаций", s.IsPartTURB);
  if (s.IsPartTURB) {
    acPrintItemLogical(c, "dpmIsRandomTE", s.dpmIsRandomTE);
    acPrintItemReal(c, "dpmConstTE", ' ', s.dpmConstTE, " ");
    acPrintItemText(c, "dpmModelEIM",
                    s.dpmEIMKind == 2   ? "VarFluctEIM"
                    : s.dpmEIMKind == 3 ? "VarAllEIM"
                                        : "ConstEIM");
  }
  if (s.dpmInletKind == kDpmInletFile) {
    printFileParticles(c, s, u);
  } else {
    printSizeGroups(c, s, u);
  }
  listLine(u, "(/a)", {"   ----- Патчи, влияющие на движение частиц --------"});
  listLine(u, "(/a)", {" - # --- Name --- Стенка --- E_NORM --- E_TAN ---"});
  for (std::int32_t r = 1; r <= s.NoBoundPatches; ++r) {
    const BoundPatchRec& b = s.BoundPatches[at(r)];
    listLine(u, "(i3,a,1x,L4,2(1x,f6.3))",
             {std::int64_t{r}, column16(b.name), b.wall, b.REFL_N, b.REFL_T});
  }
  if (s.dpmRunMode == kDpmInjected) {
    listLine(u, "(/a)", {"   ----- Время запуска частиц в группе --------"});
    listLine(u, "(/a)", {" - Номер в группе --- TimeInject ---"});
    for (std::int32_t k = 1; k <= std::abs(s.NoPartInGroup); ++k)
      listLine(u, "(i4,1x,1PG11.4)",
               {std::int64_t{k}, s.TimeInjectBeg + static_cast<float>(k - 1) * s.dpmDTInject});
  }
  if (s.IsUseTMO) {
    acPrintHeader(c, 40, "LDPM (TMO): Тепломассообмен");
    acPrintItemReal(c, "T(Part)_in", ' ', s.TPartIN, "C");
    acPrintItemReal(c, "Pran(G)", ' ', s.dpmPranG, " ");
    acPrintItemReal(c, "Sc(G)", ' ', s.dpmScG, " ");
    acPrintItemReal(c, "Cp(G)", ' ', s.dpmCpG, "Дж/(кг*К)");
    acPrintItemReal(c, "Cp(Part)", ' ', s.dpmCpD, "Дж/(кг*К)");
    acPrintItemReal(c, "HLG,", ' ', s.dpmHLG, "Дж/кг)");
  }
}

void dpmPrintStatistics(HcContext& c, const OmDPMState& s) {
  os::Unit* lst = listingUnit(c);
  if (!s.IsUseLDPM || lst == nullptr) return;
  os::Unit& u = *lst;
  acPrintHeader(c, 40, "LDPM: Интегральные параметры: ПАТЧИ");
  printPatchTotals(u, s, &BoundPatchRec::exit);
  acPrintHeader(c, 40, "LDPM: Интегральные параметры: ИСПАРЕНИЕ");
  printPatchTotals(u, s, &BoundPatchRec::evapor);
  if (s.IsUseTMO) {
    const std::array<float, 3>& v = s.dpmVolEvap;
    listLine(u, "(a3,2x,a,3(1x,g13.4))", {"  *", column16("В объеме"), v[0], v[1], v[2]});
  }
  listLine(u, "(/a)",
           {" - # --- Name --- NumRate, % --- VolRate, % --- MassRate, % --- (100 - MassRate), "
            "% ---"});
  // The exit totals of the inlet patch's row serve as the incoming amounts, the 100 % of the next
  // table. Without an inlet row the whole is zero and all shares print as 0.
  const BoundPatchRec* in = s.dpmInletRow > 0 ? &s.BoundPatches[at(s.dpmInletRow)] : nullptr;
  for (std::int32_t r = 1; r <= s.NoBoundPatches; ++r) {
    if (r == s.dpmInletRow) continue;
    const BoundPatchRec& b = s.BoundPatches[at(r)];
    const std::array<float, 3> whole = in != nullptr ? in->exit : std::array<float, 3>{};
    const float mass = share(b.exit[2], whole[2]);
    listLine(u, "(i3,2x,a,4(1x,f10.1))",
             {std::int64_t{r}, column16(b.name), share(b.exit[0], whole[0]),
              share(b.exit[1], whole[1]), mass, whole[2] != 0 ? 100.0f - mass : 0.0f});
  }
  acPrintHeader(c, 40, "LDPM: Испарение (SPLASH)");
  printPatchTotals(u, s, &BoundPatchRec::splash);
  acPrintHeader(c, 40, "Число частиц по состояниям окончания");
  listLine(u, "(a,i7,a)",
           {"Всего частиц.....................= ", std::int64_t{s.NoParticles}, ", 100 %"});
  if (s.dpmRunMode == kDpmInjected) {
    std::int32_t launched = 0, inside = 0;
    for (const DpmTransState& t : s.store.TransState) {
      // Every state other than waiting counts as launched, including particles that have already
      // ended; those still moving are the ones left inside.
      launched += t.state != kDpmWaitInject ? 1 : 0;
      inside += t.state == kDpmMoving ? 1 : 0;
    }
    countLine(u, s, "Запущено частиц......................= ", launched);
    countLine(u, s, "Осталось частиц в РО.................= ", inside);
  }
  countLine(u, s, "Выход (EXIT).....................= ", s.NoEXIT);
  countLine(u, s, "Прилипание (STICK)...............= ", s.NoSTICK);
  countLine(u, s, "Испарение При УДАРЕ (SPLASH).....= ", s.NoSPLASH);
  countLine(u, s, "Испарение При (EVAPOR).....= ", s.NoEVAPOR);
  countLine(u, s, "Стагнация (STAG).................= ", s.NoSTAG);
  countLine(u, s, "Ошибка (NOFACES).................= ", s.NoNOFACES);
}

// ---- the tracking hooks --------------------------------------------------------------------

void omDPMTrackAll(HcContext& c, OmDPMState& s) {
  if (s.dpmRunMode == kDpmInjected) return;
  if (s.dpmRunMode == kDpmDeferred) {
    // A deferred run acts in one time step only: with ILTimeMakeLDPM = 10 the set-up and its
    // listing happen when iTime is 11, and other steps return here.
    if (c.loop.iTime != s.ILTimeMakeLDPM + 1) return;
    omDPMInit(c, s, 2);
    omDPMPrint(c, s, 2);
  }
  // Must follow the deferred set-up, because omDPMInit is what decides IsUseLDPM for that mode.
  if (!s.IsUseLDPM) return;
  notBuilt(c, "omDPMTrackAll");
}

void omDPMTrack(HcContext& c, OmDPMState& s) {
  if (s.IsUseLDPM && s.dpmRunMode == kDpmInjected) notBuilt(c, "omDPMTrack");
}

void omDPMEnd(HcContext& c, OmDPMState& s) {
  if (s.IsUseLDPM && s.dpmRunMode == kDpmInjected) notBuilt(c, "omDPMEnd");
}

// ---- the model -----------------------------------------------------------------------------

OmDPMModel::OmDPMModel() : AcNamedModel(std::string(kOmDPM)) {}

void OmDPMModel::afterInit(HcContext& c) {
  omDPMInit(c, state, 1);
}

void OmDPMModel::listing(HcContext& c) {
  omDPMPrint(c, state, 1);
}

void OmDPMModel::afterTimeStep(HcContext& c) {
  omDPMTrack(c, state);
}

void OmDPMModel::beforeSave(HcContext& c) {
  // Runs before a save, while injected runs are served by afterTimeStep and endRun; each driver
  // tests dpmRunMode itself, so the hooks can be called in any mode.
  omDPMTrackAll(c, state);
}

void OmDPMModel::endRun(HcContext& c) {
  omDPMEnd(c, state);
}

void OmDPMModel::finish(HcContext&) {
  omDPMFree(state);
}

void omRegisterDPM(AcModelRegistry& registry, const AcCase&) {
  // Registered whatever the case holds; whether the model does anything is decided later, when
  // afterInit reads IsUseLDPM.
  acRegisterModel(registry, std::make_shared<OmDPMModel>());
}

}  // namespace hc
