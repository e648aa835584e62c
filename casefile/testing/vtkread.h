// VTK's own reader on a legacy VTK file (testdata/vtk/check_vtk.py): what it found, for the
// tests of the VTK writers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace vtkread {

// What VTK's reader found (testdata/vtk/check_vtk.py): its lines, the points, the cells and
// the arrays by "celldata NAME" / "pointdata NAME".
struct Read {
  std::vector<std::string> lines;
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;
  std::vector<int> types;  // VTK type of each cell
  std::map<std::string, std::vector<std::vector<double>>> arrays;
};

inline Read readVtk(const std::string& file) {
  Read r;
  const std::string out = file + ".read";
  const int status =
      kvtest::spawnWait({"/usr/bin/python3", std::string(KV_TESTDATA) + "/vtk/check_vtk.py", file},
                        kvtest::environWithout({}), {}, out);
  EXPECT_EQ(status, 0) << kvtest::bytesOf(out);
  r.lines = kvtest::readlines(out);
  std::string section, array;
  for (const std::string& l : r.lines) {
    std::istringstream ls(l);
    std::string tag;
    ls >> tag;
    std::vector<double> v;
    if (tag == "p" || tag == "c" || tag == "v")
      for (double x; ls >> x;) v.push_back(x);
    if (tag == "celldata" || tag == "pointdata") section = tag;
    if (tag == "array") {
      ls >> array;
      array = section + " " + array;
      r.arrays[array];
    }
    if (tag == "p") r.points.push_back({v[0], v[1], v[2]});
    if (tag == "c") {
      r.types.push_back(static_cast<int>(v[0]));
      r.cells.push_back(std::vector<int>(v.begin() + 2, v.end()));
    }
    if (tag == "v") r.arrays[array].push_back(v);
  }
  return r;
}

}  // namespace vtkread
