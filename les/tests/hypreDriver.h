// The hypre layer's driver in the tests, built from the solver's own services where they need
// no running driver: the special data of a case as the compiled case holds them (read by
// core's getters, so keys compare as in a run), the listing printer of a serial context whose
// listing is open in a temporary folder on process 0, and the test catalogue (text N reads
// "C<N>"). The error service records every report; its collective check stops every process
// (ft::StopError 777) when any process has recorded an error.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/spedat.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acProf.h"
#include "core/equation/acSolvePHI.h"
#include "core/testing/hctest.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"
#include "les/acHYPRE.h"
#include "parall/mpReduce.h"

namespace hypretest {

using Lines = std::vector<std::string>;
using Parts = std::array<std::string, 3>;

template <class T>
void add(cf::SpeItems<T>& items, std::string_view name, T v) {
  items.names.emplace_back(name);
  items.values.push_back(v);
}

class Driver {
 public:
  // MyID: the process; parallel: the check reduces over the processes of the world.
  explicit Driver(std::int32_t MyID = 0, bool parallel = false) : parallel_(parallel) {
    hctest::setup(c_);
    if (MyID == 0) hc::acOpenUnit(c_.units, hc::kLuListing, dir_.root() + "case.lst");
    hc::AcHYPREDriver& d = h.drv;
    d.os = c_.tools.os;
    d.MyID = MyID;
    d.acGetCSpeDat = [this](std::string_view k, std::string& v) {
      return hc::acGetCSpeDat(spe, c_.tools.os, k, v);
    };
    d.acGetISpeDat = [this](std::string_view k, std::int32_t& v) {
      return hc::acGetISpeDat(spe, c_.tools.os, k, v);
    };
    d.acGetRSpeDat = [this](std::string_view k, float& v) {
      return hc::acGetRSpeDat(spe, c_.tools.os, k, v);
    };
    d.acGetLSpeDat = [this](std::string_view k, bool& v) {
      return hc::acGetLSpeDat(spe, c_.tools.os, k, v);
    };
    d.acPrintHeader = [this](int w, std::string_view t) { hc::acPrintHeader(c_, w, t); };
    d.acPrintItemText = [this](std::string_view l, std::string_view t) {
      hc::acPrintItemText(c_, l, t);
    };
    d.acPrintItemInt = [this](std::string_view l, std::int32_t v) { hc::acPrintItemInt(c_, l, v); };
    d.acPrintItemReal8 = [this](std::string_view l, double v, std::string_view u) {
      hc::acPrintItemReal8(c_, l, ' ', v, u);
    };
    d.acPrintLine = [this](std::string_view line) {
      if (c_.units.isOpen(hc::kLuListing)) hc::acWriteUnitChar(c_, hc::kLuListing, line);
    };
    d.acError = [this](std::string_view a, std::string_view b, std::string_view c) {
      errors.push_back({std::string(a), std::string(b), std::string(c)});
    };
    d.acCheckErrors = [this] {
      std::int32_t any = errors.empty() ? 0 : 1;
      if (parallel_) hc::mpMAX_I(any);
      if (any != 0) throw ft::StopError(777, "stop at the collective check");
    };
    d.acCheckAlloc = [this](int status, std::string_view name) {
      if (status != 0) errors.push_back({"allocation", std::string(name), ""});
      return status != 0;
    };
    d.acMsg = [this](int n) { return std::string(hc::acMsg(c_.msg, n)); };
    d.acSweepProfStart = [this](std::string_view l, int level) {
      prof.push_back("start " + std::string(l) + " " + std::to_string(level));
    };
    d.acSweepProfStop = [this](std::string_view l) { prof.push_back("stop " + std::string(l)); };
  }

  // Special data of the case.
  void text(std::string_view name, std::string_view v) { add(spe.c, name, std::string(v)); }
  void integer(std::string_view name, std::int32_t v) { add(spe.i, name, v); }
  void real(std::string_view name, float v) { add(spe.r, name, v); }
  void logical(std::string_view name, bool v) { add(spe.l, name, v); }

  // The listing lines written so far (closes the listing).
  Lines listing() {
    hc::acCloseAllUnits(c_.units);
    return hctest::readlines(dir_.path() / "case.lst");
  }

  hc::AcHYPRE h;
  cf::SpeDatTables spe;
  std::vector<Parts> errors;
  std::vector<std::string> prof;

 private:
  kvtest::TempDir dir_;
  hc::HcContext c_;
  bool parallel_ = false;
};

// Lines of a parameter table as the printer lays them out: a header of width 50 centres the
// title in (50 - length + 2) / 2 dashes on each side; an item is " NN." with its label dotted to
// 50 characters, "= " and the value.
inline std::string header(const std::string& title) {
  const std::string rule(static_cast<std::size_t>((50 - static_cast<int>(title.size()) + 2) / 2),
                         '-');
  return "  " + rule + "(" + title + ")" + rule;
}
inline std::string item(int n, const std::string& label, const std::string& value) {
  const std::string no = n < 10 ? "  " + std::to_string(n) : " " + std::to_string(n);
  return no + "." + label + std::string(50 - label.size(), '.') + "= " + value;
}

// A variable named name with these Eps, Err and MaxIter, solved by the solver given.
inline hc::TPhiInfo variable(std::string_view name, std::string_view solver = "HYPRE",
                             float Eps = 1e-5f, float Err = 1e-3f, std::int32_t MaxIter = 10) {
  hc::TPhiInfo p;
  p.Name = std::string(name);
  p.LESSolver = std::string(solver);
  p.Eps = Eps;
  p.Err = Err;
  p.MaxIter = MaxIter;
  return p;
}

// The current solve of the variable iCurPHI whose record is phi.
inline hc::HypreCurrent current(hc::TPhiInfo& phi, std::int32_t iCurPHI, std::int32_t iSWEEP = 1) {
  hc::HypreCurrent c;
  c.iCurPHI = iCurPHI;
  c.iSWEEP = iSWEEP;
  c.les.CurPHI = &phi;
  c.les.acGetPHIMaxIter = [&phi] { return phi.MaxIter < 0 ? -phi.MaxIter : phi.MaxIter; };
  return c;
}

}  // namespace hypretest
