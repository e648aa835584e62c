// "PatchVTK": the faces of one patch as a VTK polygon file with the node values of the Fields,
// in Cartesian, cylindrical or spherical points, optionally smoothed over the patch.
#include <algorithm>
#include <cmath>

#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

namespace {

inline constexpr std::size_t kBpPatchNameLen = 16;
inline constexpr float kTwoPi = 6.28318f;
inline constexpr int kMaxSmooth = 4;

enum class System { Cartesian, Cylinder, Sphere };

// The statement's own settings.
struct PatchSettings {
  std::string name = "?";  // as the Patch line wrote it
  std::int32_t patch = 0;  // its number, 0 while none is given
  int NoSmoothCycle = 0;
  System system = System::Cartesian;
  std::array<float, 3> centre{};
};

// arccos of a ratio that rounding may have carried just beyond 1 in magnitude.
float arccos(float v) {
  return std::acos(std::clamp(v, -1.0f, 1.0f));
}

// The angle about z of (dx, dy) from 0 to 6.28318; 0 on the axis.
float azimuth(float dx, float dy, float r) {
  const float phi = r > 0 ? arccos(dx / r) : 0.0f;
  return dy < 0 ? kTwoPi - phi : phi;
}

// A node's point in the statement's system.
std::array<float, 3> patchPoint(const PatchSettings& ps, const std::array<float, 3>& x) {
  const float dx = x[0] - ps.centre[0], dy = x[1] - ps.centre[1], dz = x[2] - ps.centre[2];
  switch (ps.system) {
    case System::Cylinder:
      return {azimuth(dx, dy, std::sqrt(dx * dx + dy * dy)), 0, x[2]};
    case System::Sphere: {
      const float rho = std::sqrt(dx * dx + dy * dy + dz * dz);
      const float theta = rho > 0 ? arccos(dz / rho) : 0.0f;
      return {theta, azimuth(dx, dy, std::sqrt(dx * dx + dy * dy) + 1e-10f), 0};
    }
    case System::Cartesian:
      break;
  }
  return x;
}

// The nodes of face f up to its first empty slot.
int faceNodes(const BpFace& f) {
  int n = 0;
  while (n < kBpFaceNodes && f.nodes[static_cast<std::size_t>(n)] != 0) ++n;
  return n;
}

// The statement's parameter lines beyond the shared ones.
bool ownParameter(BpContext& c, PatchSettings& ps) {
  const BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  const ft::OsRule os = m.tools.os;
  const std::string& name = ft::lsGetStatementName(s);
  const int nw = ft::lsWordCount(s);
  const auto is = [&](std::string_view key) { return ft::comparestr(name, key, os); };
  const auto words = [&](int n) {
    if (nw != n) bpError(m, s, bpMsg(m, 21) + ": " + ft::trim(name));
    for (int k = 0; k < n; ++k)
      ps.centre[static_cast<std::size_t>(k)] = ft::lsGetWordReal(s, k + 1);
  };
  if (is("Patch")) {
    ps.name = ft::trim(ft::lsGetWord(s, 1, kBpPatchNameLen));
    ps.patch = 0;
    bool empty = false;
    for (std::int32_t k = 1; k <= c.cs.Patches.size(); ++k) {
      const BpPatch& p = c.cs.Patches(k);
      if (!ft::comparestr(p.name, ps.name, os)) continue;
      ps.patch = k;
      empty = empty || p.fcList.empty();
    }
    if (ps.patch == 0) bpError(m, s, bpMsg(m, 18) + ": " + ps.name);
    if (empty) bpError(m, s, bpMsg(m, 19) + ": " + ps.name);
  } else if (is("CylindSystem")) {
    ps.centre = {};
    words(2);
    ps.system = System::Cylinder;
  } else if (is("SphereSystem")) {
    words(3);
    ps.system = System::Sphere;
  } else if (is("NoSmoothCycle")) {
    ps.NoSmoothCycle = std::clamp(ft::lsGetWordInt(s, 1), 0, kMaxSmooth);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void bpPatchVTK(BpContext& c) {
  BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  const BpCase& cs = c.cs;
  BpParams& p = c.params;
  PatchSettings ps;
  std::vector<std::int32_t>& FNodNewID = c.FNodNewID;  // 1
  bpAllocate(m, s, "FNodNewID/curF",
             [&] { FNodNewID.assign(static_cast<std::size_t>(cs.NoNodes) + 1, 0); });
  bpReadParams(c, [&] { return ownParameter(c, ps); });
  if (ps.patch == 0) bpError(m, s, bpMsg(m, 22));
  if (p.PostFix == "?") p.PostFix = ps.name;
  const std::vector<std::int32_t>& fcList = cs.Patches(ps.patch).fcList;
  // 2: the faces' node lists, kept in one array (count, nodes) for the cell lines: a second
  // walk over the face records, scattered through the grid, would cost as much as the first.
  std::vector<std::int32_t> corners;
  std::vector<std::int32_t> nodeof;  // the node of each point
  for (const std::int32_t f : fcList) {
    const BpFace& face = cs.faces(std::abs(f));
    const int n = faceNodes(face);
    corners.push_back(n);
    for (int k = 0; k < n; ++k) {
      const std::int32_t node = face.nodes[static_cast<std::size_t>(k)];
      std::int32_t& mark = FNodNewID[static_cast<std::size_t>(node)];
      if (mark == 0) nodeof.push_back(node);
      mark = 1;
      corners.push_back(node);
    }
  }
  const auto listsize = static_cast<std::int64_t>(corners.size());
  // The points in the order of their nodes, numbered from 1.
  std::sort(nodeof.begin(), nodeof.end());
  for (std::size_t q = 0; q < nodeof.size(); ++q)
    FNodNewID[static_cast<std::size_t>(nodeof[q])] = static_cast<std::int32_t>(q + 1);
  const std::string name = bpOutputName(m, s, p.PostFix, ".vtk");  // 3
  const auto npoints = static_cast<std::int32_t>(nodeof.size());
  ft::VtkWriter w;
  bool ok = ft::atopenvtk(w, name, "Patch Faces", npoints, static_cast<std::int32_t>(fcList.size()),
                          ft::kVtkPolygons, m.binary ? ft::kVtkBinary : 1);
  std::vector<std::array<float, 3>> points(nodeof.size());  // 4
  for (std::size_t q = 0; q < nodeof.size(); ++q) {
    const std::array<float, 3> x = patchPoint(ps, cs.nodes(nodeof[q]));
    for (std::size_t a = 0; a < 3; ++a) points[q][a] = p.coordscale[a] * x[a] + p.coordoffset[a];
  }
  ok = ok && ft::ataddpointsvtk(w, points);
  ok = ok && ft::atbegincellsvtk(w, listsize);  // 5: the node lists in point numbers
  for (std::size_t at = 0; at < corners.size(); at += static_cast<std::size_t>(corners[at]) + 1)
    for (std::size_t k = 1; k <= static_cast<std::size_t>(corners[at]); ++k)
      corners[at + k] = FNodNewID[static_cast<std::size_t>(corners[at + k])];
  ok = ok && ft::ataddcelllistvtk(w, corners);
  ok = ok && ft::atcelltypesvtk(w);
  std::vector<float> onef, onefcv, sum, weight;  // 6
  bpAllocate(m, s, "FNodNewID/curF", [&] {
    onef.resize(nodeof.size());
    if (ps.NoSmoothCycle > 0) {
      onefcv.resize(fcList.size());
      sum.resize(nodeof.size());
      weight.resize(nodeof.size());
    }
  });
  const auto pointOf = [&](const BpFace& face, int k) {
    return static_cast<std::size_t>(
        FNodNewID[static_cast<std::size_t>(face.nodes[static_cast<std::size_t>(k)])] - 1);
  };
  for (const int v : p.Fields) {
    const float sc = p.phiscale[static_cast<std::size_t>(v - 1)];
    const float of = p.phioffset[static_cast<std::size_t>(v - 1)];
    for (std::size_t q = 0; q < nodeof.size(); ++q) onef[q] = sc * cs.PHI(nodeof[q], v) + of;
    for (int cycle = 0; cycle < ps.NoSmoothCycle; ++cycle) {
      for (std::size_t k = 0; k < fcList.size(); ++k) {  // a
        const BpFace& face = cs.faces(std::abs(fcList[k]));
        const int n = faceNodes(face);
        float f = 0;
        for (int j = 0; j < n; ++j) f += onef[pointOf(face, j)];
        onefcv[k] = f / (static_cast<float>(n) + 1e-10f);
      }
      std::fill(sum.begin(), sum.end(), 0.0f);  // b: faces of area 0 add nothing
      std::fill(weight.begin(), weight.end(), 0.0f);
      for (std::size_t k = 0; k < fcList.size(); ++k) {
        const BpFace& face = cs.faces(std::abs(fcList[k]));
        if (!(face.area > 0)) continue;
        for (int j = 0; j < faceNodes(face); ++j) {
          sum[pointOf(face, j)] += onefcv[k] / face.area;
          weight[pointOf(face, j)] += 1 / face.area;
        }
      }
      for (std::size_t q = 0; q < onef.size(); ++q)  // c: a point without area keeps its value
        if (weight[q] > 0) onef[q] = sum[q] / (weight[q] + 1e-20f);
    }
    ok = ok && ft::atscalarvtk(w, cs.FieldInfo[static_cast<std::size_t>(v - 1)].name, onef, 0);
  }
  ok = ft::atclosevtk(w) && ok;  // 7
  if (!ok) bpError(m, s, bpMsg(m, 29) + ": " + name);
}

}  // namespace bp
