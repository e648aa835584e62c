/*
 * Reads the parameter lines of a statement into BpParams, cuts single cells by an axis-normal
 * plane and, on top of both, writes the table of the statement Graph. For each cell whose box the
 * line meets, bpGraph takes the section by one plane that contains the line and intersects that
 * polygon with the line. It then sorts the points of the cells and drops near duplicates while
 * writing. The parameters live in the context and are reset per statement, so nothing carries
 * over. Axes, variables, cells and node positions count from 1, hence the many - 1 at array
 * accesses.
 */
#include "post/bpGraph.h"

#include <algorithm>
#include <cmath>

#include "ftools/atCutHex.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "os/atOS.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

namespace {

// Characters bpTableRow keeps of a row; the rest is cut without a message.
constexpr std::size_t kBpRowLen = 256;

[[noreturn]] void badParam(const BpMain& m, const ft::LsScript& s) {
  bpError(m, s, bpMsg(m, 21) + ": " + ft::trim(ft::lsGetStatementName(s)));
}

// The variable of word k; an unknown one is message 20 with the word.
int knownVar(const BpMain& m, const ft::LsScript& s, const BpCase& cs, int k) {
  const std::string w = ft::lsGetWord(s, k);
  const int v = bpFindVar(cs, w, m.tools.os);
  if (v == 0) bpError(m, s, bpMsg(m, 20) + ": " + ft::trim(ft::lsGetWord(s, k, kBpWordLen)));
  return v;
}

// The axis of a one-letter word x, y or z (either case); 0 otherwise.
int axisOf(const std::string& w) {
  if (w.size() != 1) return 0;
  // Setting bit 0x20 turns X (0x58) into x (0x78), so both cases give axis 1.
  const char c = static_cast<char>(w[0] | 0x20);
  return c >= 'x' && c <= 'z' ? c - 'x' + 1 : 0;
}

std::string lower(std::string w, ft::OsRule os) {
  ft::tolower(w, os);
  return ft::trim(w);
}

// The vertex on the edge between the cell's node positions A and B (from 1) where axis a
// equals t, with the transformed values of the Fields.
void edgeVertex(const BpCase& cs, const BpParams& p, const BpCell& c, int A, int B, int a, float t,
                BpPolygon& poly) {
  const std::int32_t na = c.nodes[static_cast<std::size_t>(A - 1)];
  const std::int32_t nb = c.nodes[static_cast<std::size_t>(B - 1)];
  const std::array<float, 3>& xa = cs.nodes(na);
  const std::array<float, 3>& xb = cs.nodes(nb);
  // The plane cuts the edge at the fraction s from A: xa = 1, xb = 5 and t = 2 give 0.25. The ends
  // must differ on axis a or this divides by zero, which is why the searches in plainEdges and
  // cutEdges leave out edges parallel to the plane.
  const float s = (t - xa[a - 1]) / (xb[a - 1] - xa[a - 1]);
  // Appends without a bound check: the caller sets poly.n to 0 first and passes at most
  // kBpPolyVerts edges.
  const int k = poly.n++;
  for (int d = 0; d < 3; ++d) poly.x[k][d] = xa[d] + (xb[d] - xa[d]) * s;
  const std::size_t nf = p.Fields.size();
  for (std::size_t f = 0; f < nf; ++f) {
    const int v = p.Fields[f];
    const float sc = p.phiscale[static_cast<std::size_t>(v - 1)];
    const float of = p.phioffset[static_cast<std::size_t>(v - 1)];
    // TransPHI is applied at the nodes, so the polygon's values are final and must not be scaled
    // again. The coordinates stay those of the case.
    const float ua = sc * cs.PHI(na, v) + of, ub = sc * cs.PHI(nb, v) + of;
    poly.value[static_cast<std::size_t>(k) * nf + f] = ua + (ub - ua) * s;
  }
}

using Edge = std::array<int, 2>;  // two node positions of the cell

// Direction is ignored because two faces sharing an edge may list its nodes in opposite order, and
// cutEdges joins their segments by this test.
bool sameEdge(const Edge& e, const Edge& f) {
  return (e[0] == f[0] && e[1] == f[1]) || (e[0] == f[1] && e[1] == f[0]);
}

// The polygon's edges of a plain hexahedron; 0 when it gives none.
int plainEdges(const BpCase& cs, const BpCell& c, int a, float t, std::array<Edge, 6>& edges) {
  // Normal to z the section runs through the edges that join node k to node k + 4. t is not tested
  // here, so the caller must know that the plane meets the cell.
  if (a == 3) {
    for (int k = 0; k < 4; ++k) edges[static_cast<std::size_t>(k)] = {k + 1, k + 5};
    return 4;
  }
  int found = 0;
  Edge e[2];
  // For x and y only the quadrilateral 1-2-3-4 is searched; the crossed edges are reused four
  // positions higher without a test of their own.
  for (int k = 1; k <= 4; ++k) {
    const Edge ed{k, k % 4 + 1};
    const float h = cs.nodes(c.nodes[static_cast<std::size_t>(ed[0] - 1)])[a - 1];
    const float o = cs.nodes(c.nodes[static_cast<std::size_t>(ed[1] - 1)])[a - 1];
    // A product of zero or less puts t between the ends or on one of them. An edge lying in the
    // plane is left out, having no single crossing; with t on side 1-2 of a rectangle, sides 2-3
    // and 4-1 still give the two edges needed.
    if ((t - h) * (t - o) <= 0 && !(h == t && o == t)) {
      if (found == 2) return 0;
      e[found++] = ed;
    }
  }
  if (found != 2) return 0;
  // The upper pair is reversed so that the vertices go round the outline: 1-2 and 3-4 give 1-2,
  // 3-4, 7-8, 5-6. With 5-6 before 7-8 the polygon would cross itself.
  edges = {e[0], e[1], Edge{e[1][0] + 4, e[1][1] + 4}, Edge{e[0][0] + 4, e[0][1] + 4}};
  return 4;
}

// The polygon's edges of any other cell through its faces; 0 when it gives none.
int cutEdges(const BpCase& cs, const BpCell& c, int a, float t, std::array<Edge, 6>& edges) {
  // The faces to examine for each axis, four of the six: x leaves out 1 and 2, y 3 and 4, z 5 and
  // 6. With face 7 that makes at most five segments, the size of seg.
  static constexpr int kParallel[3][4] = {{3, 5, 4, 6}, {1, 5, 2, 6}, {1, 3, 2, 4}};
  ft::CutFaces faces{};
  ft::cuthexfaces(c.nnodes, c.cut, faces);
  std::array<std::array<Edge, 2>, 5> seg{};
  int nseg = 0;
  const auto examine = [&](int face) {
    // A row holds its node count, then the node positions in order round the face. The modulo
    // closes the loop: with np = 4 the last edge joins entry 4 to entry 1.
    const std::array<int, 7>& row = faces[static_cast<std::size_t>(face - 1)];
    const int np = row[0];
    int crossing = 0;
    std::array<Edge, 2> two{};
    for (int k = 1; k <= np; ++k) {
      const Edge ed{row[static_cast<std::size_t>(k)], row[static_cast<std::size_t>(k % np + 1)]};
      const float h = cs.nodes(c.nodes[static_cast<std::size_t>(ed[0] - 1)])[a - 1];
      const float o = cs.nodes(c.nodes[static_cast<std::size_t>(ed[1] - 1)])[a - 1];
      const float F = std::max(h, o), G = std::min(h, o);
      if (F - G >= 1e-20f && G <= t && t <= F) {
        // Counting goes on past two while only two edges are stored, so a face crossed three times
        // or more is recognised below and adds no segment.
        if (crossing < 2) two[static_cast<std::size_t>(crossing)] = ed;
        ++crossing;
      }
    }
    if (crossing == 2) seg[static_cast<std::size_t>(nseg++)] = two;
  };
  for (int face : kParallel[a - 1]) examine(face);
  examine(7);
  if (nseg < 3) return 0;
  std::array<bool, 5> used{};
  used[0] = true;
  int n = 2;
  edges[0] = seg[0][0];
  edges[1] = seg[0][1];
  // Chains the segments into one outline: find an unused segment that holds the last edge, append
  // its other end, stop when that end is the first edge. Segments (A,B), (C,B), (C,A) start as A,
  // B, add C and close with n = 3. Each pass uses up a segment, so the loop ends.
  for (;;) {
    int next = -1;
    for (int k = 1; k < nseg && next < 0; ++k)
      if (!used[static_cast<std::size_t>(k)] &&
          (sameEdge(seg[static_cast<std::size_t>(k)][0], edges[static_cast<std::size_t>(n - 1)]) ||
           sameEdge(seg[static_cast<std::size_t>(k)][1], edges[static_cast<std::size_t>(n - 1)])))
        next = k;
    if (next < 0) return 0;
    used[static_cast<std::size_t>(next)] = true;
    const std::array<Edge, 2>& sg = seg[static_cast<std::size_t>(next)];
    const Edge other = sameEdge(sg[0], edges[static_cast<std::size_t>(n - 1)]) ? sg[1] : sg[0];
    if (sameEdge(other, edges[0])) return n;
    if (n == kBpPolyVerts) return 0;
    edges[static_cast<std::size_t>(n++)] = other;
  }
}

}  // namespace

void bpResetParams(const BpCase& cs, BpParams& p) {
  p = BpParams{};
  // The case must be loaded before this, since NoVar sizes the slots that bpApplyParam and
  // edgeVertex index by v - 1 without a check.
  p.phiscale.assign(static_cast<std::size_t>(cs.NoVar), 1.0f);
  p.phioffset.assign(static_cast<std::size_t>(cs.NoVar), 0.0f);
}

int bpFindVar(const BpCase& cs, std::string_view word, ft::OsRule os) {
  const std::string w = ft::trim(word);
  int found = 0;
  // The search does not stop at a match: a name found at 2 and 5 gives 5.
  for (std::int32_t v = 1; v <= cs.NoVar; ++v)
    if (ft::comparestr(cs.FieldInfo[static_cast<std::size_t>(v - 1)].name, w, os)) found = v;
  return found;
}

bool bpApplyParam(const BpMain& m, const ft::LsScript& s, const BpCase& cs, BpParams& p) {
  const ft::OsRule os = m.tools.os;
  const std::string& name = ft::lsGetStatementName(s);
  const int nw = ft::lsWordCount(s);
  const auto is = [&](std::string_view key) { return ft::comparestr(name, key, os); };
  if (is("PostFix")) {
    p.PostFix = ft::trim(ft::lsGetWord(s, 1, kBpPostFixLen));
  } else if (is("Phase")) {
    const std::string w = lower(ft::lsGetWord(s, 1), os);
    // A word other than g or s selects all cells without an error; Delim likewise falls back to a
    // blank.
    p.Phase = w == "g" ? 'g' : w == "s" ? 's' : '*';
  } else if (is("Delim")) {
    const std::string w = lower(ft::lsGetWord(s, 1), os);
    p.Delim = w == "comma" ? ',' : w == "tab" ? '\t' : ' ';
  } else if (is("TransCoord")) {
    const int a = nw == 3 ? axisOf(ft::trim(ft::lsGetWord(s, 1))) : 0;
    if (a == 0) badParam(m, s);
    p.coordscale[static_cast<std::size_t>(a - 1)] = ft::lsGetWordReal(s, 2);
    p.coordoffset[static_cast<std::size_t>(a - 1)] = ft::lsGetWordReal(s, 3);
  } else if (is("TransPHI")) {
    // The variable is looked up before the words are counted, so an unknown name gives message 20
    // even on a line of the wrong length.
    const int v = knownVar(m, s, cs, 1);
    if (nw != 3) badParam(m, s);
    p.phiscale[static_cast<std::size_t>(v - 1)] = ft::lsGetWordReal(s, 2);
    p.phioffset[static_cast<std::size_t>(v - 1)] = ft::lsGetWordReal(s, 3);
  } else if (is("Point")) {
    if (nw != 3) badParam(m, s);
    for (int d = 0; d < 3; ++d) p.Point[static_cast<std::size_t>(d)] = ft::lsGetWordReal(s, d + 1);
  } else if (is("Dir")) {
    p.Dir = nw == 1 ? axisOf(ft::trim(ft::lsGetWord(s, 1))) : 0;
    if (p.Dir == 0) badParam(m, s);
  } else if (is("Fields")) {
    for (int k = 1; k <= nw; ++k) {
      const int v = knownVar(m, s, cs, k);
      // A word is skipped only when the list already has that variable at the same place.
      // Repeating a whole Fields line thus adds nothing, while one line naming a variable twice
      // keeps both.
      const bool again = !p.Fields.empty() && static_cast<int>(p.Fields.size()) >= k &&
                         p.Fields[static_cast<std::size_t>(k - 1)] == v;
      if (!again) p.Fields.push_back(v);
    }
  } else {
    return false;
  }
  return true;
}

void bpDefaultFields(const BpCase& cs, BpParams& p) {
  if (!p.Fields.empty()) return;
  for (int v = 1; v <= cs.NoVar; ++v) p.Fields.push_back(v);
}

bool bpPhaseCell(const BpCell& c, char Phase) {
  return Phase == 'g' ? c.MatF != 0 : Phase == 's' ? c.MatS != 0 : true;
}

bool bpCellSpansLine(const BpCell& c, const std::array<float, 3>& Point, int d) {
  for (int a = 1; a <= 3; ++a)
    if (a != d && !bpCellSpansPlane(c, Point, a)) return false;
  return true;
}

bool bpCellSpansPlane(const BpCell& c, const std::array<float, 3>& Point, int d) {
  const std::size_t a = static_cast<std::size_t>(d - 1);
  return c.lo[a] <= Point[a] && Point[a] <= c.hi[a];
}

void bpCellSection(const BpCase& cs, const BpParams& p, std::int32_t ic, int a, BpPolygon& poly) {
  const BpCell& c = cs.cells(ic);
  const float t = p.Point[static_cast<std::size_t>(a - 1)];
  bool plain = c.kind == 12;
  // The cut codes are read up to the first 0. Codes 1 to 8 leave a cell of kind 12 plain; a code
  // of 9 or more sends it through cutEdges.
  for (int k = 1; plain && k <= c.nnodes; ++k) {
    const int f = ft::cutcodeget(c.cut, k);
    if (f == 0) break;
    plain = f < 9;
  }
  std::array<Edge, 6> edges{};
  const int ne = plain ? plainEdges(cs, c, a, t, edges) : cutEdges(cs, c, a, t, edges);
  // Reset even when there are no edges, because bpGraph reuses one polygon and would otherwise see
  // the previous cell's.
  poly.n = 0;
  for (int k = 0; k < ne; ++k)
    edgeVertex(cs, p, c, edges[static_cast<std::size_t>(k)][0],
               edges[static_cast<std::size_t>(k)][1], a, t, poly);
}

std::string bpTableRow(const std::vector<float>& numbers, char Delim) {
  std::string row;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) row += Delim;
    row += ft::trim(ft::realtostr(numbers[k]));
  }
  return row.substr(0, std::min(row.size(), kBpRowLen));
}

}  // namespace bp

namespace bp {

float bpSmallestInterval(const BpCase& cs, int a) {
  const cf::Array1<float>& first = a == 1 ? cs.usxf : a == 2 ? cs.usyf : cs.uszf;
  const cf::Array1<float>& last = a == 1 ? cs.usxl : a == 2 ? cs.usyl : cs.uszl;
  float d = 1e20f;
  for (std::int32_t i = first.lo(); i <= first.hi(); ++i) d = std::min(d, last(i) - first(i));
  return d;
}

bool bpSortOrder(int n, const std::function<int(int, int)>& cmp, std::vector<int>& order) {
  // Slot 0 is the sort's scratch place for the saved element, so the result starts at order[1].
  // Only indices move; the caller's data stays put.
  order.resize(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) order[static_cast<std::size_t>(k)] = k - 1;
  int failed = 0;
  const auto at = [&](int i) { return order[static_cast<std::size_t>(i)]; };
  ft::quicksortcb(
      1, n, [&](int i) { order[0] = at(i); },
      [&](int i, int j) {
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      },
      [&](int i, int j) { order[static_cast<std::size_t>(i)] = at(j); },
      [&](int i, int j) { return cmp(at(i), at(j)) > 0; },
      [&](int i, int) { return cmp(at(i), order[0]) >= 0; },
      [&](int i, int) { return cmp(at(i), order[0]) <= 0; }, failed);
  return failed == 0;
}

// The answer of own is not used, so a line neither side knows passes silently. The default fields
// come last: set earlier, they would stay in the list ahead of those the script names.
void bpReadParams(BpContext& c, const std::function<bool()>& own) {
  bpResetParams(c.cs, c.params);
  while (ft::lsParseStatement(c.script))
    if (!bpApplyParam(c.main, c.script, c.cs, c.params) && own) own();
  bpDefaultFields(c.cs, c.params);
}

namespace {

// The points of a graph: position along the line, the cell's Level, the values.
struct GraphPoints {
  // The three arrays grow together, one point at a time, and are not reordered by the sort.
  std::vector<float> pos;
  std::vector<std::int8_t> Level;
  std::vector<float> value;  // point k's at k * nf + f
};

}  // namespace

void bpGraph(BpContext& c) {
  BpMain& m = c.main;
  const BpCase& cs = c.cs;
  // A reference, so it shows the values that bpReadParams fills in next.
  const BpParams& p = c.params;
  bpReadParams(c);  // 1
  if (p.Dir == 0) bpError(m, c.script, bpMsg(m, 21) + ": DIR");
  const int d = p.Dir;
  const auto coord = [&](int a) {
    return ft::trim(ft::realtostr(p.Point[static_cast<std::size_t>(a - 1)]));
  };
  static constexpr const char* kLetter[] = {"X", "Y", "Z"};
  static constexpr const char* kPair[] = {" (y,z)= ", " (x,z)= ", " (x,y)= "};
  const int u = d == 1 ? 2 : 1, w = d == 3 ? 2 : 3;
  os::writeconsole(bpMsg(m, 28) + " " + kLetter[d - 1] + kPair[d - 1] + coord(u) + "," + coord(w));
  // 2: the plane holds the line and is normal to the axis of fewer intervals
  int plane;
  if (d == 1)
    plane = cs.NZ < cs.NY ? 2 : 3;
  else if (d == 2)
    plane = cs.NZ < cs.NX ? 1 : 3;
  else
    plane = cs.NY < cs.NX ? 1 : 2;
  // The axis numbers add up to 6, which leaves the axis across the line within the plane: d = 1
  // and plane = 2 give 3.
  const int cross = 6 - d - plane;
  const float cc = p.Point[static_cast<std::size_t>(cross - 1)];
  // Positions closer than this count as equal when sorting, and twice this is the least distance
  // between points kept. A smallest interval of 0.1 gives 0.005 and 0.01.
  const float tol = 0.05f * bpSmallestInterval(cs, d);  // 4
  // 3: each cell's first two crossings at distinct positions
  const std::size_t nf = p.Fields.size();
  GraphPoints g;
  BpPolygon poly;
  bpAllocate(m, c.script, "Graph", [&] {
    poly.value.assign(kBpPolyVerts * nf, 0.0f);
    for (std::int32_t ic = 1; ic <= cs.NoCells; ++ic) {
      if (!bpCellSpansLine(cs.cells(ic), p.Point, d)) continue;
      bpCellSection(cs, p, ic, plane, poly);
      int found = 0;
      float first = 0;
      for (int k = 0; k < poly.n && found < 2; ++k) {
        const int k1 = (k + 1) % poly.n;
        const float wk = poly.x[static_cast<std::size_t>(k)][static_cast<std::size_t>(cross - 1)];
        const float wk1 = poly.x[static_cast<std::size_t>(k1)][static_cast<std::size_t>(cross - 1)];
        // The 1e-20 keeps an edge parallel to the line from dividing by zero. If the line runs
        // along that edge, s is 0 and vertex k is taken; if it is clearly off the edge, s falls
        // outside 0 to 1.
        const float s = (cc - wk) / (wk1 - wk + 1e-20f);
        if (s < 0 || s > 1) continue;
        const float pk = poly.x[static_cast<std::size_t>(k)][static_cast<std::size_t>(d - 1)];
        const float pk1 = poly.x[static_cast<std::size_t>(k1)][static_cast<std::size_t>(d - 1)];
        const float at = pk + (pk1 - pk) * s;
        // A line through a polygon corner meets both edges there; without this test the corner
        // would use up both points of the cell.
        if (found == 1 && std::fabs(at - first) <= 2 * tol) continue;
        first = at;
        ++found;
        g.pos.push_back(at);
        g.Level.push_back(cs.cells(ic).Level);
        for (std::size_t f = 0; f < nf; ++f) {
          const float vk = poly.value[static_cast<std::size_t>(k) * nf + f];
          const float vk1 = poly.value[static_cast<std::size_t>(k1) * nf + f];
          g.value.push_back(vk + (vk1 - vk) * s);
        }
      }
    }
  });
  std::vector<int> order;  // 5
  bpAllocate(m, c.script, "Graph", [&] {
    const auto cmp = [&](int a, int b) {
      const float pa = g.pos[static_cast<std::size_t>(a)], pb = g.pos[static_cast<std::size_t>(b)];
      // Neighbouring cells give the same position twice. Within tol the lower Level sorts first,
      // and so is the one the writing loop keeps.
      if (std::fabs(pa - pb) > tol) return pa < pb ? -1 : 1;
      const int la = g.Level[static_cast<std::size_t>(a)],
                lb = g.Level[static_cast<std::size_t>(b)];
      return la < lb ? -1 : la > lb ? 1 : 0;
    };
    if (!bpSortOrder(static_cast<int>(g.pos.size()), cmp, order))
      bpError(m, c.script, bpMsg(m, 25));
  });
  const std::string name = bpOutputName(m, c.script, p.PostFix, ".dat");  // 6
  os::Unit unit;
  bool ok = ft::lsOpenText(unit, name, true);
  std::string head = std::string("\"") + kLetter[d - 1] + "\"";
  for (int v : p.Fields)
    head +=
        std::string(1, p.Delim) + "\"" + cs.FieldInfo[static_cast<std::size_t>(v - 1)].name + "\"";
  ok = ok && unit.write_line(head.substr(0, std::min<std::size_t>(head.size(), 256)));
  const float sc = p.coordscale[static_cast<std::size_t>(d - 1)];
  const float of = p.coordoffset[static_cast<std::size_t>(d - 1)];
  // Far from the positions, so that the first point is written.
  float last = 1e20f;  // 7
  std::vector<float> row(nf + 1);
  for (std::size_t k = 1; ok && k < order.size(); ++k) {
    const std::size_t q = static_cast<std::size_t>(order[k]);
    // Compared before TransCoord is applied, since tol is in the units of the case.
    if (!(std::fabs(g.pos[q] - last) > 2 * tol)) continue;
    last = g.pos[q];
    row[0] = sc * g.pos[q] + of;
    for (std::size_t f = 0; f < nf; ++f) row[f + 1] = g.value[q * nf + f];
    ok = unit.write_line(bpTableRow(row, p.Delim));
  }
  // Closed even after a failed write, and a failing close counts as an error too.
  if (unit.is_open()) ok = unit.close() && ok;  // 8
  if (!ok) bpError(m, c.script, bpMsg(m, 29) + ": " + name);
}

}  // namespace bp
