// The services of the unstructured linear solve that the solver does not bind yet, as the run
// tests of the unstructured conditions stand them in after the start-up: the zeroed correction
// (halo included), its halo exchange, and no block correction.
#pragma once

#include <algorithm>
#include <memory>

#include "core/base/acContext.h"
#include "core/case/acModels.h"
#include "core/grid/uskExchange.h"

namespace runtest {

struct UskSolveParts final : hc::AcModelHooks {
  hc::AcHookSet hooks() const override {
    return hc::acHookSet({hc::AcHook::uskZeroCorrection, hc::AcHook::uskReal8ExchangeFCOR,
                          hc::AcHook::uskBlockCorr});
  }
  void uskZeroCorrection(hc::HcContext& c) override {
    std::ranges::fill(c.uskWork.clFCOR.v.span(), 0.0);
  }
  void uskReal8ExchangeFCOR(hc::HcContext& c) override {
    if (c.run.IsParallel) hc::uskReal8Exchange(c.ugrid.grid, c.uskWork.clFCOR.v.span());
  }
  void uskBlockCorr(hc::HcContext&, int) override {}
};

inline void addUskSolveParts(hc::HcContext& c) {
  hc::acRegisterModel(c.models, std::make_shared<UskSolveParts>());
}

}  // namespace runtest
