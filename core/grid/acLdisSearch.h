// The search of the wall distance, shared by both grid kinds: the wall faces' centres collected
// per process, gathered over the processes in a parallel run, and the nearest face centre of a
// point among them.
//
// The distance of a point P from a face centre F is sqrt((Fx-Px)^2 + (Fy-Py)^2 + (Fz-Pz)^2) in
// 32-bit reals, the X and Y squares added first (ldisDistance). A search that leaves an axis out
// sets that coordinate to 0 in P and in every F: the difference is then 0 and the sum the same
// as without it. The minimum starts at 1e20 as a 32-bit real (kLdisStart).
//
// LdisTree finds the nearest face by pruning a tree of boxes; its result is the minimum of
// ldisDistance over every face, bit for bit what the loop over all faces gives, since a box is
// passed over only when no face in it can have a smaller computed distance.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace hc {

struct HcContext;

inline constexpr float kLdisStart = 1e20f;
// The coordinate a process without wall faces gives the parallel gather.
inline constexpr float kLdisPlaceholder = 1e10f;

inline float ldisDistance(float px, float py, float pz, float fx, float fy, float fz) {
  const float dx = fx - px, dy = fy - py, dz = fz - pz;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The wall distance from the solution phi of div(grad phi) = -1 with phi = 0 at the walls, D the
// square of its gradient: phi / |grad phi| far from the walls (D > 100 phi), else
// sqrt(D + 2|phi|) - |grad phi|, which is exact between two parallel walls.
inline double ldisFromWdis(double phi, double D) {
  const double G = std::sqrt(D);
  return D > 100.0 * phi ? phi / G : std::sqrt(D + 2.0 * std::abs(phi)) - G;
}

// The state of one wall-distance computation, made and dropped inside it: the count of wall
// faces, the collection pass (1 X, 2 Y, 3 Z) and the next position in the arrays, the centres'
// coordinates (PFaceX, PFaceY, PFaceZ: one entry per wall face in the iterator's order) and the
// Z plane of each (PFace_IZ, with LDIS.CalcByZ), the reference point (Cartesian) and the
// smallest distance found from it.
struct LdisState {
  std::int32_t WallFaceCount = 0;
  int pass = 0;
  std::int32_t next = 1;
  bool byZ = false;
  std::vector<float> PFaceX, PFaceY, PFaceZ;
  std::vector<std::int32_t> PFace_IZ;
  std::array<float, 3> ref{};
  float MinDist = kLdisStart;

  // The array of the current pass (null for any other pass).
  std::vector<float>* passArray() {
    return pass == 1 ? &PFaceX : pass == 2 ? &PFaceY : pass == 3 ? &PFaceZ : nullptr;
  }
  // Stores v at the next position of the current pass's array and advances the position.
  void store(float v) {
    if (std::vector<float>* a = passArray()) (*a)[static_cast<std::size_t>(next - 1)] = v;
    ++next;
  }
  // Starts pass p over arrays of WallFaceCount entries.
  void startPass(int p) {
    pass = p;
    next = 1;
    if (std::vector<float>* a = passArray()) a->assign(static_cast<std::size_t>(WallFaceCount), 0);
    if (p == 3 && byZ) PFace_IZ.assign(static_cast<std::size_t>(WallFaceCount), 0);
  }
  // MinDist = min(MinDist, distance from the reference point to (x, y, z)).
  void keepMin(float x, float y, float z) {
    const float d = ldisDistance(ref[0], ref[1], ref[2], x, y, z);
    if (MinDist > d) MinDist = d;
  }
};

// The nearest face centre of a point among a fixed set of faces.
class LdisTree {
 public:
  LdisTree() = default;
  // The tree over faces k = 0 .. n-1 with centre (x[k], y[k], z[k]).
  LdisTree(std::span<const float> x, std::span<const float> y, std::span<const float> z);
  // min(dmin, ldisDistance from (px, py, pz) to each face).
  float nearest(float px, float py, float pz, float dmin) const;
  std::size_t size() const { return x_.size(); }

 private:
  struct Node {
    std::array<float, 3> lo, hi;
    std::int32_t first = 0, count = 0;  // a leaf's faces
    std::int32_t left = -1, right = -1;
  };
  std::int32_t build(std::vector<std::int32_t>& order, std::int32_t b, std::int32_t e,
                     std::span<const float> x, std::span<const float> y, std::span<const float> z);
  std::vector<Node> nodes_;
  std::vector<float> x_, y_, z_;  // the faces in the leaves' order
};

// The wall faces of every process in a parallel run, per axis whose count of background cells
// or CVs is above 1 (used[a]); the coordinates of the other axes stay empty and count 0 in the
// distance. With byZ the Z plane of each face (0 for a placeholder) and, once the faces are
// sorted by plane, the start of each plane's faces.
struct LdisGathered {
  std::array<bool, 3> used{};
  std::int32_t total = 0;
  std::array<std::vector<float>, 3> c;
  std::vector<std::int32_t> iz;
  // Plane k (1..NFZ) holds faces faceiz_beg[k-1] .. faceiz_beg[k]-1 (1-based).
  std::vector<std::int32_t> faceiz_beg;
  // The coordinate of face k (1-based) along axis a, 0 for an axis left out.
  float at(int a, std::int32_t k) const {
    return used[a] ? c[a][static_cast<std::size_t>(k - 1)] : 0.0f;
  }
};

// Gathers the faces of s from every process (collective): one all-reduce of the counts (a
// process without faces counts 1 and sends the placeholder), one all-gather per used axis and,
// with s.byZ, one of the planes. False after an allocation failure, reported with the array's
// label ("PFaceX", "PFaceY", "PFaceZ", "PFace_IZ").
bool ldisGather(HcContext& c, const LdisState& s, LdisGathered& g);

// The trees of the gathered faces: one over all of them, or with planes one per plane 1..NFZ.
std::vector<LdisTree> ldisTrees(const LdisGathered& g);

}  // namespace hc
