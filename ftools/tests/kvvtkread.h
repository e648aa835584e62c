// A legacy VTK file as VTK's own reader (python3-vtk9) finds it, for the tests that compare
// the suite's output or its readings with the VTK files of a run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace kvtest {

// A legacy VTK file as VTK's own reader finds it (testdata/vtk/check_vtk.py).
struct Vtk {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;                             // point numbers from 0
  std::map<std::string, std::vector<double>> pointdata, celldata;  // scalar arrays
};
inline Vtk readVtk(const std::string& file) {
  TempDir d;
  const std::string out = d.root() + "vtk.txt";
  const int status =
      spawnWait({"/usr/bin/python3", std::string(KV_TESTDATA) + "/vtk/check_vtk.py", file},
                environWithout({}), {}, out);
  EXPECT_EQ(status, 0) << file;
  Vtk v;
  std::map<std::string, std::vector<double>>* data = nullptr;
  std::vector<double>* array = nullptr;
  for (const std::string& line : readlines(out)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "p") {
      std::array<double, 3> p{};
      s >> p[0] >> p[1] >> p[2];
      v.points.push_back(p);
    } else if (tag == "c") {
      int type = 0, n = 0;
      s >> type >> n;
      std::vector<int> ids(static_cast<std::size_t>(n));
      for (int& i : ids) s >> i;
      v.cells.push_back(ids);
    } else if (tag == "celldata" || tag == "pointdata") {
      data = tag == "celldata" ? &v.celldata : &v.pointdata;
    } else if (tag == "array") {
      std::string name;
      int components = 0;
      s >> name >> components;
      array = components == 1 ? &(*data)[name] : nullptr;
    } else if (tag == "v" && array) {
      double x = 0;
      s >> x;
      array->push_back(x);
    }
  }
  return v;
}

}  // namespace kvtest
