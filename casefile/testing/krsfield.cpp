/*
 * Collects the grid, points and variable names of a case in a KrsFieldGrid, writes results files
 * on it and reads results files back. The overload that takes a function evaluates it at the
 * stored points and hands the vectors to the other overload, the one that checks the counts and
 * makes the file. The order of names is the record order, so index v means the same variable in
 * names, in the values and in the file. Reading back needs no KrsFieldGrid, because the record
 * sizes follow from the file's own header.
 */
#include "casefile/testing/krsfield.h"

#include <cstdlib>
#include <stdexcept>

namespace cftest {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  throw std::runtime_error("krsfield: " + what + " " + name);
}

// The cells of a structured grid, X fastest, at the centres of the axes.
void structuredCells(const cf::StkGrid& g, std::vector<KrsFieldPoint>& cells) {
  // The loop order fixes the cell numbers: cell (i, j, k) lands at index ((k-1)*NY + j-1)*NX +
  // i-1. With NX = 22, cell (5, 4, 1) is at index 70 and gets number 71. Numbers come from the
  // size of the vector, so it must be empty on entry.
  for (std::int32_t k = 1; k <= g.NZ; ++k)
    for (std::int32_t j = 1; j <= g.NY; ++j)
      for (std::int32_t i = 1; i <= g.NX; ++i)
        cells.push_back(
            {static_cast<std::int32_t>(cells.size()) + 1, i, j, k, g.x(i), g.y(j), g.z(k)});
}

// The nodes and cells of an unstructured grid; a cell at the mean of its nodes.
void unstructuredPoints(const cf::KgrUnstructured& s, KrsFieldGrid& g) {
  for (const std::array<float, 3>& p : s.nodes)
    g.nodes.push_back({static_cast<std::int32_t>(g.nodes.size()) + 1, 0, 0, 0, p[0], p[1], p[2]});
  for (const cf::KgrUsCell& c : s.cells) {
    KrsFieldPoint p{static_cast<std::int32_t>(g.cells.size()) + 1, c.words[0], c.words[1],
                    c.words[2]};
    // The first two entries of ints are not node numbers: a cell with ten entries has eight nodes.
    // The mean relies on each cell having at least one node.
    const std::size_t n = c.ints.size() - 2;
    float sum[3] = {0, 0, 0};
    // Node numbers count from 1, so node 1 is nodes[0].
    for (std::size_t m = 0; m < n; ++m)
      for (int d = 0; d < 3; ++d)
        sum[d] += s.nodes[static_cast<std::size_t>(c.ints[2 + m] - 1)][static_cast<std::size_t>(d)];
    p.x = sum[0] / static_cast<float>(n);
    p.y = sum[1] / static_cast<float>(n);
    p.z = sum[2] / static_cast<float>(n);
    g.cells.push_back(p);
  }
}

}  // namespace

KrsFieldGrid readKrsFieldGrid(const std::string& prefix) {
  KrsFieldGrid g;
  const std::string kgr = prefix + ".kgr", kphi = prefix + ".kphi";
  os::Unit u;
  const int form = cf::kgrOpen(u, kgr);
  if (form == 0) fail("no grid file", kgr);
  const bool isbin = form == 1;
  if (!cf::readKgrHeader(u, g.grid, isbin)) fail("cannot read", kgr);
  cf::KrsHead& h = g.head;
  h.TypeMesh = g.grid.TypeMesh;
  // The header must be read first: it tells which reader fits the records that follow on the same
  // unit.
  if (g.grid.structured()) {
    cf::KgrStructured s;
    if (!cf::readKgrStructured(u, g.grid, s, isbin)) fail("cannot read", kgr);
    h.NX = s.grid.NX;
    h.NY = s.grid.NY;
    h.NZ = s.grid.NZ;
    structuredCells(s.grid, g.cells);
  } else {
    cf::KgrUnstructured s;
    if (!cf::readKgrUnstructured(u, g.grid, s, isbin)) fail("cannot read", kgr);
    h.NX = s.sizes.NFX;
    h.NY = s.sizes.NFY;
    // NFZ may carry a sign in the grid file; the results header takes its magnitude, so -8 becomes
    // 8.
    h.NZ = std::abs(s.sizes.NFZ);
    h.NoCELLS = s.sizes.NoCells;
    h.NoNodes = s.sizes.NoNodes;
    unstructuredPoints(s, g);
  }
  u.close();
  if (!os::open_binary_file(u, kphi, false) || !cf::readKphi(u, g.phi)) fail("cannot read", kphi);
  h.NoPHI = static_cast<std::int32_t>(g.phi.phi.size());
  h.NoSavedUSER = static_cast<std::int32_t>(g.phi.user.size());
  h.NoUSERSCAL = static_cast<std::int32_t>(g.phi.scalars.size());
  // PHI variables come before the saved user variables, as their records do. User scalars get no
  // name here because their values go into the header, not into records.
  for (const auto* list : {&g.phi.phi, &g.phi.user})
    for (const cf::KphiField& f : *list) g.names.push_back(f.name);
  return g;
}

std::string writeKrsField(const KrsFieldGrid& g, const std::string& prefix, std::string_view step,
                          const KrsFieldOptions& o, const std::vector<std::vector<float>>& values) {
  const std::string name = prefix + std::string(step) + ".krs";
  cf::KrsHeader h;
  h.Head = g.head;
  h.Head.DataMode = o.DataMode;
  h.Head.iTIME = o.iTIME;
  h.Head.SaveCount = o.SaveCount;
  h.Time = o.Time;
  h.Relax = o.Relax;
  // An empty list asks for the default; a list that is given is kept as it is and must pass the
  // count check below. With four PHI variables an empty Relax becomes four ones, while three
  // factors throw.
  if (h.Relax.empty()) h.Relax.assign(static_cast<std::size_t>(g.head.NoPHI), 1.0f);
  h.Dev = o.Dev;
  h.UserScal = o.UserScal;
  if (h.UserScal.empty()) h.UserScal.assign(static_cast<std::size_t>(g.head.NoUSERSCAL), 0.0f);
  if (static_cast<std::int32_t>(h.Relax.size()) != g.head.NoPHI ||
      static_cast<std::int32_t>(h.UserScal.size()) != g.head.NoUSERSCAL)
    fail("relaxation factors or user scalars of another count for", name);
  if (values.size() != g.names.size()) fail("values of another number of variables for", name);
  // The size is taken from h.Head rather than g.head, since only h.Head holds the data mode of the
  // options. All counts are checked before the file is opened, so a wrong call leaves an existing
  // file of that name untouched.
  const std::int64_t size = cf::krsVariableSize(h.Head);
  for (const std::vector<float>& v : values)
    if (static_cast<std::int64_t>(v.size()) != size) fail("values of another count for", name);
  os::Unit u;
  if (!(o.isbin ? u.open_binary(name, os::OpenStatus::Replace)
                : u.open_text(name, os::OpenStatus::Replace)))
    fail("cannot make", name);
  cf::KrsUnitOut out(u, o.isbin);
  bool ok = cf::krsWriteHeader(out, h, o.isbin);
  const cf::KrsStkLayout l = cf::krsStkLayout(h.Head.NX, h.Head.NY, h.Head.NZ, false);
  for (const std::vector<float>& v : values) {
    if (!cf::krsIsStructured(h.Head.TypeMesh)) {
      ok = ok && out.reals(v);
      continue;
    }
    // A structured variable goes out as l.count separate records of l.length values: with a length
    // of 5, record 2 holds values 10 to 14. An unstructured one is a single record.
    const std::span<const float> all(v);
    for (std::int64_t r = 0; r < l.count; ++r)
      ok = ok && out.reals(all.subspan(static_cast<std::size_t>(r * l.length),
                                       static_cast<std::size_t>(l.length)));
  }
  // After a failed write ok stays false and the remaining writes are skipped. The close comes
  // first in the condition so that it runs in that case too, before the throw.
  if (!u.close() || !ok) fail("cannot write", name);
  return name;
}

std::string writeKrsField(const KrsFieldGrid& g, const std::string& prefix, std::string_view step,
                          const KrsFieldOptions& o, const KrsFieldValue& value) {
  const std::vector<KrsFieldPoint>& at = o.DataMode == 2 ? g.nodes : g.cells;
  std::vector<std::vector<float>> values(g.names.size());
  for (std::size_t v = 0; v < values.size(); ++v)
    for (const KrsFieldPoint& p : at) values[v].push_back(value(static_cast<int>(v), p));
  return writeKrsField(g, prefix, step, o, values);
}

KrsFieldFile readKrsField(const std::string& name, bool users) {
  KrsFieldFile f;
  os::Unit u;
  f.form = cf::krsOpen(u, name);
  if (f.form == 0) fail("cannot open", name);
  cf::KrsUnitIn in(u, f.form == 1);
  if (!cf::krsReadHeader(in, f.h)) fail("cannot read the header of", name);
  // Without users, saved user variables in the file stay unread, and ended then comes out false.
  const std::int32_t records = f.h.Head.NoPHI + (users ? f.h.Head.NoSavedUSER : 0);
  for (std::int32_t v = 0; v < records; ++v) {
    f.values.emplace_back(static_cast<std::size_t>(cf::krsVariableSize(f.h.Head)));
    if (!cf::krsReadVariable(in, f.h.Head, f.values.back())) fail("cannot read a record of", name);
  }
  // One more read tells whether anything follows the last record; its failure is taken as the end
  // of the file.
  float more = 0;
  f.ended = !in.real(more);
  return f;
}

}  // namespace cftest
