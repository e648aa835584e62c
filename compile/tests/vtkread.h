// VTK's own reader on a file the suite wrote (testdata/vtk/check_vtk.py): what it found, for
// the tests of the VTK writers.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvspawn.h"

namespace cbtest {

// What VTK's reader found in a file (testdata/vtk/check_vtk.py).
struct VtkRead {
  std::string form, title, dataset;
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;  // point ids of each cell
  std::vector<int> types;               // VTK cell type of each cell
  std::map<std::string, std::vector<double>> celldata;
  std::vector<std::string> cellfields;  // names of the cell arrays, in the file's order
  std::vector<double> volumes;          // volume of each cell (vtkCellSizeFilter)
  std::vector<bool> valid;              // each cell valid (vtkCellValidator)
  std::vector<int> validity;            // and the validator's state bits of each (0 valid)
};

// Runs the reader on the file (its outputs beside it); false (with the reason in why) when it
// fails or complains. Without `cells` the volumes and the validity of the cells are not asked
// for (the validator takes its time on a large grid).
inline bool readvtk(const std::filesystem::path& file, VtkRead& v, std::string& why,
                    bool cells = true) {
  const std::filesystem::path outfile = file.string() + ".read", errfile = file.string() + ".err";
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(KV_TESTDATA) + "/vtk/check_vtk.py", file.string()};
  if (cells) argv.push_back("--cells");
  const int status = kvtest::spawnWait(argv, kvtest::environWithout({}), {}, outfile, errfile);
  const std::string out = cbtest::readbytes(outfile);
  if (status != 0) {
    why = "reader failed with status " + std::to_string(status) + ": " + cbtest::readbytes(errfile);
    return false;
  }
  std::istringstream in(out);
  std::string line, array;
  bool cellsection = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    std::string rest;
    std::getline(ls >> std::ws, rest);
    if (tag == "form") v.form = rest;
    if (tag == "title") v.title = rest;
    if (tag == "dataset") v.dataset = rest;
    if (tag == "p") {
      std::array<double, 3> x{};
      std::istringstream(rest) >> x[0] >> x[1] >> x[2];
      v.points.push_back(x);
    }
    if (tag == "c") {
      std::istringstream cs(rest);
      int type = 0, n = 0;
      cs >> type >> n;
      std::vector<int> ids(static_cast<std::size_t>(n));
      for (int& id : ids) cs >> id;
      v.types.push_back(type);
      v.cells.push_back(ids);
    }
    if (tag == "vol") v.volumes.push_back(std::stod(rest));
    if (tag == "valid") {
      int ok = 0, state = 0;
      std::istringstream(rest) >> ok >> state;
      v.valid.push_back(ok == 1);
      v.validity.push_back(state);
    }
    if (tag == "celldata" || tag == "pointdata") cellsection = tag == "celldata";
    if (tag == "array") {
      array = rest.substr(0, rest.find(' '));
      if (cellsection) v.cellfields.push_back(array);
    }
    if (tag == "v") v.celldata[array].push_back(std::stod(rest));
  }
  return true;
}

}  // namespace cbtest
