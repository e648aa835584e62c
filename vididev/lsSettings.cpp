/*
 * Applies a block's settings statements to LsSettings and GraphScript, resolves variable texts to
 * numbers, and allocates and releases the current signal. lsRunSettingsOnly shows the order a
 * block needs: reset, then lsReadSettings on one statement after another until the parser reports
 * the end, then lsEndSettings. The variable helpers count from 1 so that 0 can mean not found.
 */
#include "vididev/lsSettings.h"

#include "vididev/lsGraph.h"

namespace ls {

namespace {

// An integer setting taken only within lo..hi.
void readranged(const ft::LsScript& s, int& target, int lo, int hi) {
  const int v = ft::lsGetWordInt(s, 1);
  if (v >= lo && v <= hi) target = v;
}

}  // namespace

bool lsReadSettings(const ft::LsScript& s, LsSettings& set, GraphScript& g) {
  const std::string& name = ft::lsGetStatementName(s);
  const auto is = [&](std::string_view key) { return ft::comparestr(name, key, s.os); };
  if (is("PrefixOutFiles")) {
    set.PrefixOutFiles = ft::lsGetWord(s, 1, kLsPrefixLen);
  } else if (is("PlotFontSize")) {
    readranged(s, g.GraphFontSize, 4, 23);
  } else if (is("PlotMSGFontSize")) {
    readranged(s, g.MsgFontSize, 4, 23);
  } else if (is("PlotLineWidth")) {
    readranged(s, g.LineWidth, 1, 9);
  } else if (is("PlotLineColor")) {
    set.colours.line[0] = ft::lsGetWord(s, 1, kLsColourLen);
  } else if (is("PlotLineColor2")) {
    set.colours.line[1] = ft::lsGetWord(s, 1, kLsColourLen);
  } else if (is("PlotMarkerColor")) {
    set.colours.marker[0] = ft::lsGetWord(s, 1, kLsColourLen);
  } else if (is("IsFluct")) {
    set.IsFluct = ft::lsGetWordBool(s, 1);
  } else if (is("IsOUT")) {
    set.IsOUT = ft::lsGetWordBool(s, 1);
  } else if (is("IsPLOT")) {
    set.IsPLOT = ft::lsGetWordBool(s, 1);
  } else if (is("IsPYTHON")) {
    set.IsPYTHON = ft::lsGetWordBool(s, 1);
  } else if (is("FracPoints")) {
    set.FracPoints = ft::lsGetWordReal(s, 1);
  } else if (is("TolCompare")) {
    set.TolCompare = ft::lsGetWordReal(s, 1);
  } else {
    return false;
  }
  return true;
}

void lsResetSettings(LsSettings& set) {
  set.IsFluct = false;
  set.PrefixOutFiles = std::string("?");
  set.IsOUT = false;
  set.IsPYTHON = false;
  set.IsPLOT = true;
  // A negative F0 switches the -5/3 reference line off, since the spectrum routines draw it only
  // for F0 above 0.
  set.F0 = -1.0f;
  set.A = 0.0f;
  set.FracPoints = 0.02f;
  set.TolCompare = 0.001f;
}

void lsEndSettings(LsSettings&) {}

void lsRunSettingsOnly(ft::LsScript& s, LsSettings& set, GraphScript& g) {
  lsResetSettings(set);
  while (ft::lsParseStatement(s)) lsReadSettings(s, set, g);
  lsEndSettings(set);
}

// The scan stops at the first match, so the lowest number wins among equal names; lsParseVarPair
// scans to the end and keeps the last.
int lsFindVariable(std::span<const std::string> names, std::string_view text, ft::OsRule os) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (ft::comparestr(names[i], text, os)) return static_cast<int>(i) + 1;
  return 0;
}

void lsParseVarPair(std::span<const std::string> names, std::string_view text, LsVariable& var,
                    int& n1, int& n2, ft::OsRule os) {
  n1 = 0;
  n2 = 0;
  const std::string t = ft::trimr(text);
  // Only the first "*" splits: "U*V" gives "U" and "V", while "A*B*C" gives "A" and "B*C".
  const std::size_t star = t.find('*');
  const bool product = star != std::string::npos;
  const std::string a =
      ft::trimcut(product ? std::string_view(t).substr(0, star) : t, kLsVarPartLen);
  const std::string b =
      product ? ft::trimcut(std::string_view(t).substr(star + 1), kLsVarPartLen) : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (ft::comparestr(a, names[i], os)) n1 = n;
    if (ft::comparestr(b, names[i], os)) n2 = n;
  }
  if (!product) {
    var.name = ft::trimcut(t, kLsVarNameLen);
    var.fname = var.name;
  } else if (n1 > 0 && n2 > 0) {
    var.name = ft::trimcut(t, kLsVarNameLen);
    var.fname = var.name;
    // "U*V" becomes "UxV". The test is needed because star counts in t, which can be longer than
    // the cut name.
    if (star < var.fname.size()) var.fname[star] = 'x';
  } else {
    n1 = 0;
    n2 = 0;
    var.name = std::string("?");
  }
}

int lsPow2Floor(int n) {
  // Comparing with n / 2 keeps the doubling from overflowing. For n = 100, p goes from 32 to 64
  // because 32 <= 50, then stops.
  int p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

void lsAllocSignal(LsSignal& sig, int n) {
  // Releasing first avoids holding the old and the new arrays together. xname, dxmin and dxmax are
  // not touched here, so the code that fills the signal has to set them.
  lsFreeSignal(sig);
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  sig.N = static_cast<int>(size);
  sig.x.assign(size, 0.0);
  sig.f.assign(size, 0.0);
  sig.f2.assign(size, 0.0);
}

void lsFreeSignal(LsSignal& sig) {
  sig.N = 0;
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<double>().swap(sig.x);
  std::vector<double>().swap(sig.f);
  std::vector<double>().swap(sig.f2);
}

}  // namespace ls
