// Test code: results files of given values on the grid of a case that casebuild compiled.
//
// readKrsFieldGrid reads <prefix>.kgr (either form, either grid kind) and <prefix>.kphi: the
// cells, on an unstructured grid also the nodes, with their positions, and the variables a
// results file holds. writeKrsField writes <prefix><step>.krs through casefile's KRS writer,
// binary or text: the header a run of the case writes (the grid's kind and counts, the
// variables' counts; the relaxation factors, flow-development reals and user scalars given, or
// 1, 0 and 0), then one record per variable of the .kphi, the PHI variables and then the saved
// user variables, of the values given per cell or per node.
//
// Failures throw std::runtime_error with the file's name: a test that uses this code has no
// use for a half-written file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"

namespace cftest {

// A cell or a node where a value is given.
struct KrsFieldPoint {
  std::int32_t n = 0;                // its number from 1, in the order of the file's records
  std::int32_t i = 0, j = 0, k = 0;  // structured cell: its indices; unstructured cell: IX, IY,
                                     // IZ of the grid file; node: 0
  float x = 0, y = 0, z = 0;  // node: its coordinates; unstructured cell: the mean of its nodes;
                              // structured cell: x(i), y(j), z(k) of the axes
};

// What the writer needs of a case.
struct KrsFieldGrid {
  cf::KgrHeader grid;
  cf::KphiFile phi;
  cf::KrsHead head;                  // the header items a run of the case writes, but times
  std::vector<KrsFieldPoint> cells;  // structured: NX x NY x NZ, boundary cells included,
                                     // X fastest
  std::vector<KrsFieldPoint> nodes;  // unstructured grids only
  std::vector<std::string> names;    // the variables in record order
};

KrsFieldGrid readKrsFieldGrid(const std::string& prefix);

struct KrsFieldOptions {
  bool isbin = true;
  std::int32_t DataMode = 1;  // 1 values at cells, 2 at nodes (unstructured grids only)
  float Time = 0;
  std::int32_t iTIME = 0, SaveCount = 0;
  std::vector<float> Relax;  // empty: 1 for each PHI variable
  std::vector<float> Dev = std::vector<float>(cf::kKrsDevReals, 0.0f);
  std::vector<float> UserScal;  // empty: 0 for each user scalar of the .kphi
};

// The values of variable v (0-based, record order) at a point.
using KrsFieldValue = std::function<float(int v, const KrsFieldPoint& p)>;

// Writes <prefix><step>.krs of the values, one vector per variable in record order, each as
// long as the cells or the nodes the data mode takes; returns the file's name.
std::string writeKrsField(const KrsFieldGrid& g, const std::string& prefix, std::string_view step,
                          const KrsFieldOptions& o, const std::vector<std::vector<float>>& values);
// The same with the values of a function at each cell or node.
std::string writeKrsField(const KrsFieldGrid& g, const std::string& prefix, std::string_view step,
                          const KrsFieldOptions& o, const KrsFieldValue& value);

// A results or restart file read back through casefile's reader: its form (1 binary, 2 text),
// header, the records of its PHI variables (and, with users, of its saved user variables), and
// whether the file ends after them.
struct KrsFieldFile {
  int form = 0;
  cf::KrsHeader h;
  std::vector<std::vector<float>> values;
  bool ended = false;
};
KrsFieldFile readKrsField(const std::string& name, bool users = false);

}  // namespace cftest
