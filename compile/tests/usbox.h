// The K-file of the end-to-end runs of the unstructured grid: a domain [0, 4]^3 of 4 unit base
// cells along each axis; the reader of their grid files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "casefile/kgr.h"
#include "ftools/tests/casebuild_run.h"

namespace cbtest {

// Sections beyond the grid, the patches and the special data: lines of [Main] after
// PrefixResFiles and TypeMesh, of [Solver], [Control], and properties besides water's density
// (water without a use in the patches is a finding: `water` false leaves it out).
struct Box4Extra {
  std::string main{}, solver{}, control{}, properties{};
  bool water = true;
};

// The box with the grid settings, the patches (the domain first) and the special data.
inline std::string case4(const std::string& settings, const std::string& patches,
                         const std::string& spedata = "", const Box4Extra& x = {}) {
  const std::string axes =
      "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 4, 4, 1, 1\n"
      "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n";
  return kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n" + x.main,
                .spedata = spedata,
                .solver = x.solver,
                .control = x.control,
                .tail = axes + "[Unstructed Cartesian Grid]\n" + settings,
                .patches = patches,
                .properties = (x.water ? "PROP(\"Water.Dens\") = 1000\n" : "") + x.properties});
}

// The unstructured part of a grid file, read by the casefile reader in either form; fails
// the test when it cannot be read.
inline cf::KgrUnstructured readGrid(const std::filesystem::path& file) {
  cf::KgrUnstructured g;
  os::Unit u;
  const int form = cf::kgrOpen(u, file.string());
  cf::KgrHeader h;
  EXPECT_TRUE(form != 0 && cf::readKgrHeader(u, h, form == 1) &&
              cf::readKgrUnstructured(u, h, g, form == 1))
      << file;
  return g;
}

}  // namespace cbtest
