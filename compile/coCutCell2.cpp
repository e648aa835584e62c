/*
 * Cuts one octree cell in two along the geometry surface, or gives the whole cell one medium where
 * that fails. coCutOneCell drives the steps: the media on the cell's edges yield the sunny and
 * dark pair, a new record at the back of the tree's CutInfos takes them, and vertex states, side
 * polygons, cut polygon, vertex keys and cell kinds follow, each built from those before. The
 * polygons come by one of two routes, cut polygon first (coCutPlaneFirst) or side polygons first
 * (coUsualFacesFirst). Once the record is stored, a failing step goes through coWholeCell, which
 * takes that last record off again.
 */
#include "compile/coCutCell2.h"

#include <algorithm>
#include <new>
#include <string>

#include "compile/coCutGrid.h"
#include "compile/coCutPass.h"
#include "compile/co_TEST.h"
#include "ftools/fformat.h"

namespace co {

// ---- sunny and dark media -------------------------------------------------------------------

namespace {

// NoPRPSS goes on rising when the table is full, so loops over the entries must use this clamped
// number instead.
int storedPRPSS(const CoSunnyDark& sd) {
  return std::min<int>(sd.NoPRPSS, kMaxPRPSS);
}

// An edge cut between its corners (kind 3) offers the media of both sides. One cut at a corner
// offers only the medium of the side that remains: kind 1, at the low corner, the high side, and
// kind 2 the low side.
void addCrossedEdges(CoSunnyDark& sd, const CutInfo& cut, int dir) {
  for (int e = 1; e <= 4; ++e) {
    const int kind = coEdgeCutKind(cut, dir, e);
    if (kind == 3 || kind == 2)
      coAddOnePRPS(sd, coEdgeValue(cut.PRPS_Before, dir, e),
                   coEdgeValue(cut.ObjVOL_Before, dir, e));
    if (kind == 3 || kind == 1)
      coAddOnePRPS(sd, coEdgeValue(cut.PRPS_After, dir, e), coEdgeValue(cut.ObjVOL_After, dir, e));
  }
}

// An uncrossed edge lies in one medium from end to end, so its low side entry stands for the whole
// edge.
void addUncrossedEdges(CoSunnyDark& sd, const CutInfo& cut, int dir) {
  for (int e = 1; e <= 4; ++e)
    if (coEdgeCutKind(cut, dir, e) == 0)
      coAddOnePRPS(sd, coEdgeValue(cut.PRPS_Before, dir, e),
                   coEdgeValue(cut.ObjVOL_Before, dir, e));
}

// Exactly two media make a pair, in the order they were met. With any other number the cell itself
// takes the medium seen most often, the earlier one on a tie, and false tells the caller that
// there is nothing to cut.
bool choosePair(CoSunnyDark& sd, ARCell& cell, CoLines* log) {
  if (sd.NoPRPSS == 2) {
    sd.PRPS_SUNNY = sd.PRPSS[0].PRPS;
    sd.OBJVOL_SUNNY = sd.PRPSS[0].ObjVOL;
    sd.PRPS_DARK = sd.PRPSS[1].PRPS;
    sd.OBJVOL_DARK = sd.PRPSS[1].ObjVOL;
    return true;
  }
  sd.PRPS_SUNNY = kPRPSNothingFound;
  const int n = storedPRPSS(sd);
  int most = 0;
  for (int k = 1; k < n; ++k)
    if (sd.PRPSS[static_cast<std::size_t>(k)].NoPRPS >
        sd.PRPSS[static_cast<std::size_t>(most)].NoPRPS)
      most = k;
  cell.PRPS = sd.PRPSS[static_cast<std::size_t>(most)].PRPS;
  cell.ObjVOL = sd.PRPSS[static_cast<std::size_t>(most)].ObjVOL;
  if (log != nullptr) {
    log->push_back(" Error::SetSunnyDark: Acount of PRPS > 2:");
    for (int k = 0; k < n; ++k) {
      const CoPRPSSEntry& e = sd.PRPSS[static_cast<std::size_t>(k)];
      const std::string text = cousMediumText(e.PRPS);
      log->push_back(ft::fwrite("(a,i5,1x,a16)",
                                {std::string_view("   ... NoPRPS, PRPS : "),
                                 static_cast<std::int64_t>(e.NoPRPS), std::string_view(text)}));
    }
    log->push_back("AddPRPSS: GO to WHOLE CELL!");
  }
  return false;
}

}  // namespace

// A new medium is stored with count 0, so NoPRPS counts repeats: the media 5, 7, 5, 5 leave 2 for
// medium 5 and 0 for medium 7. Each repeat also overwrites ObjVOL, so the volume object met last
// is the one kept.
void coAddOnePRPS(CoSunnyDark& sd, std::int16_t PRPS, std::int16_t ObjVOL) {
  const int n = storedPRPSS(sd);
  for (int k = 0; k < n; ++k) {
    CoPRPSSEntry& e = sd.PRPSS[static_cast<std::size_t>(k)];
    if (e.PRPS == PRPS) {
      ++e.NoPRPS;
      e.ObjVOL = ObjVOL;
      return;
    }
  }
  // With the table full the medium is not stored, but the number still rises, once for every
  // sighting, because the search above cannot find it.
  if (n < kMaxPRPSS) sd.PRPSS.at(static_cast<std::size_t>(n)) = {PRPS, ObjVOL, 0};
  ++sd.NoPRPSS;
}

// Mode 0 empties the table, modes 1 and 2 collect from the edges of direction dir, and any other
// mode chooses the pair. Only the choice can return false, and only it uses cell and log.
bool AddPRPSS(CoSunnyDark& sd, const CutInfo& cut, int mode, int dir, ARCell& cell, CoLines* log) {
  switch (mode) {
    case 0:
      sd.PRPSS.fill(CoPRPSSEntry{});
      sd.NoPRPSS = 0;
      return true;
    case 1:
      addCrossedEdges(sd, cut, dir);
      return true;
    case 2:
      addUncrossedEdges(sd, cut, dir);
      return true;
    default:
      return choosePair(sd, cell, log);
  }
}

// The order stands if the dark medium is a structure beside a sunny one with an F or P part, or if
// it has a P part and the sunny one has F without P. All else is swapped, with no second test:
// sunny (F, S, P) = (0, 3, 0) with dark (1, 0, 0) swaps, so the structure ends up dark. The volume
// objects must move with their media.
void coCheckSunnyDarkOrder(CoSunnyDark& sd) {
  if (sd.PRPS_SUNNY == kPRPSNothingFound || sd.PRPS_DARK == kPRPSNone) return;
  int Fs = 0, Ss = 0, Ps = 0, Fd = 0, Sd = 0, Pd = 0;
  cousDecodeMedium(sd.PRPS_SUNNY, Fs, Ss, Ps);
  cousDecodeMedium(sd.PRPS_DARK, Fd, Sd, Pd);
  const bool darkstructure = Pd == 0 && Sd != 0 && (Ps != 0 || Fs != 0);
  const bool darkporous = Pd != 0 && Ps == 0 && Fs != 0;
  if (darkstructure || darkporous) return;
  std::swap(sd.PRPS_SUNNY, sd.PRPS_DARK);
  std::swap(sd.OBJVOL_SUNNY, sd.OBJVOL_DARK);
}

void coSetObjCut(CoSunnyDark& sd, const CutInfo& cut) {
  // objects in the order first met, with their counts
  std::array<std::int16_t, 12> obj{};
  std::array<int, 12> count{};
  int n = 0;
  for (int d = 0; d < 3; ++d)
    for (int e = 1; e <= 4; ++e) {
      // Written as a negation so that a fraction that is not a number is skipped as well.
      if (!(cut.frac(d, e) <= 2.0f)) continue;
      const std::int16_t o = coEdgeValue(cut.ObjCross, d, e);
      int k = 0;
      while (k < n && obj[static_cast<std::size_t>(k)] != o) ++k;
      if (k == n) obj[static_cast<std::size_t>(n++)] = o;
      ++count[static_cast<std::size_t>(k)];
    }
  int most = 0;
  // The strict comparison leaves a tie to the object met first: counts 2 and 2 choose entry 0.
  for (int k = 1; k < n; ++k)
    if (count[static_cast<std::size_t>(k)] > count[static_cast<std::size_t>(most)]) most = k;
  sd.OBJ_CUT = n == 0 ? std::int16_t{0} : obj[static_cast<std::size_t>(most)];
}

// The crossed edges of all present directions are collected before any uncrossed edge, so the
// media at the surface take the first places in the table. When no pair is found, the cell already
// has its medium from choosePair, and neither the order nor OBJ_CUT is set.
bool coSetSunnyDark(CoSunnyDark& sd, const CutInfo& cut, const std::array<bool, 3>& present,
                    ARCell& cell, CoLines* log) {
  sd.PRPS_SUNNY = kPRPSNothingFound;
  sd.PRPS_DARK = kPRPSNothingFound;
  AddPRPSS(sd, cut, 0, 0, cell, log);
  for (int mode = 1; mode <= 2; ++mode)
    for (int d = 0; d < 3; ++d)
      if (present[static_cast<std::size_t>(d)]) AddPRPSS(sd, cut, mode, d, cell, log);
  if (!AddPRPSS(sd, cut, 3, 0, cell, log)) return false;
  coCheckSunnyDarkOrder(sd);
  coSetObjCut(sd, cut);
  return true;
}

// ---- side polygons and the cut face ---------------------------------------------------------

namespace {

bool isEdgePoint(int v) {
  return v > kCutCorners;
}

// Ring position (1-8) of vertex v on the face; 0 when v is not on its ring.
int ringPosition(int face, int v) {
  const CoFaceRing& ring = coFaceRing(face);
  for (int p = 1; p <= 8; ++p)
    if (ring[static_cast<std::size_t>(p - 1)] == v) return p;
  return 0;
}

// Odd ring positions hold corners and even ones edge points; the loops that step by two rely on
// this.
int ringVertex(int face, int p) {
  return coFaceRing(face)[static_cast<std::size_t>(p - 1)];
}

// The ring position after p.
int nextPosition(int p) {
  // Wraps round the ring: 7 gives 8, and 8 gives 1.
  return p % 8 + 1;
}

int countStates(const CutInfo& r, int state) {
  return static_cast<int>(std::count(r.NodesState.begin(), r.NodesState.end(), state));
}

// Two faces that meet in a cell edge can both report a segment along it, in either direction, so
// both orders count as the same segment.
bool hasSegment(const CoCutSegments& segs, int a, int b) {
  for (int k = 0; k < segs.count; ++k) {
    const CoCutSegment& s = segs.s[static_cast<std::size_t>(k)];
    if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return true;
  }
  return false;
}

void addSegment(CoCutSegments& segs, int a, int b, int kind) {
  segs.s.at(static_cast<std::size_t>(segs.count++)) = {
      static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(kind)};
}

// Edge k (1 .. n) of a polygon of n vertices: (vertex k, vertex k + 1), the last closing to the
// first.
template <int N>
void polygonEdge(const CoPolygon<N>& p, int k, int& c, int& d) {
  // For k equal to the size the remainder is 0, which makes vertex 1 the end of the closing edge.
  c = p.at(k);
  d = p.at(k % p.size() + 1);
}

template <int N>
bool hasEdge(const CoPolygon<N>& p, int c, int d) {
  for (int k = 1; k <= p.size(); ++k) {
    int e = 0, f = 0;
    polygonEdge(p, k, e, f);
    if ((e == c && f == d) || (e == d && f == c)) return true;
  }
  return false;
}

// The vertex totals are sums over polygons, so a vertex lying on two faces counts twice; they
// serve as weights between the parts, not as numbers of distinct vertices.
void addSideCounts(const CutInfo& r, int face, CoCutCounts& n) {
  const CoSidePolygon& s = r.sunny(face);
  const CoSidePolygon& d = r.dark(face);
  n.vS += s.size();
  n.vD += d.size();
  n.fS += s.empty() ? 0 : 1;
  n.fD += d.empty() ? 0 : 1;
}

void setCorners(CoSidePolygon& p, int face) {
  p.clear();
  for (int v : coFaceCorners(face)) p.append(v);
}

// The cut face built here has at most this many vertices.
constexpr int kCutChainVertices = 6;

bool isSideState(int s) {
  return s == kStateSunny || s == kStateDark;
}

}  // namespace

// Collects the lines in which the surface meets the six faces. Kind 3 joins the only two cut
// points of a face across it, kind 1 joins two corners along one side, and kind 2 is picked from
// more than two points. A face adds at most one segment, so there are at most six, which is the
// size of the used list in coChainSegments. False means that a face is ambiguous.
bool coCutSegments(const CutInfo& r, CoCutSegments& segs) {
  segs = CoCutSegments{};
  for (int face = 1; face <= 6; ++face) {
    std::array<int, 8> P{}, R{};  // surface points on the ring, with their positions
    int m = 0;
    for (int p = 1; p <= 8; ++p)
      if (r.state(ringVertex(face, p)) == kStateCut) {
        P[static_cast<std::size_t>(m)] = ringVertex(face, p);
        R[static_cast<std::size_t>(m)] = p;
        ++m;
      }
    if (m == 2) {
      const bool oneside = coOnSameFaceSide(R[0], R[1]);
      // Two points on one side of the face are a segment only if both are corners, that is, if the
      // surface follows a whole cell edge.
      if (!hasSegment(segs, P[0], P[1]) && (!oneside || (!isEdgePoint(P[0]) && !isEdgePoint(P[1]))))
        addSegment(segs, P[0], P[1], oneside ? 1 : 3);
    } else if (m > 2) {
      // candidates: consecutive points not on one side of the face, the closing pair last
      std::array<int, 8> ca{}, cb{};
      int nc = 0, joining = 0;
      for (int i = 0; i < m; ++i) {
        const int j = (i + 1) % m;
        if (coOnSameFaceSide(R[static_cast<std::size_t>(i)], R[static_cast<std::size_t>(j)]))
          continue;
        ca[static_cast<std::size_t>(nc)] = P[static_cast<std::size_t>(i)];
        cb[static_cast<std::size_t>(nc)] = P[static_cast<std::size_t>(j)];
        if (isEdgePoint(ca[static_cast<std::size_t>(nc)]) &&
            isEdgePoint(cb[static_cast<std::size_t>(nc)]))
          ++joining;
        ++nc;
      }
      if (nc == 1) {
        if (!hasSegment(segs, ca[0], cb[0])) addSegment(segs, ca[0], cb[0], 2);
      } else if (nc > 1) {
        // With cut points 9, 10, 11 and 12 on face L, all four consecutive pairs join edge points,
        // and nothing tells which of them the surface really connects.
        if (joining > 1) return false;
        // At most one pair of edge points is left here, and only that pair is taken. If there is
        // none, the face adds nothing and the loop has to close over the other faces.
        for (int k = 0; k < nc; ++k) {
          const int a = ca[static_cast<std::size_t>(k)], b = cb[static_cast<std::size_t>(k)];
          if (isEdgePoint(a) && isEdgePoint(b) && !hasSegment(segs, a, b)) {
            addSegment(segs, a, b, 2);
            break;
          }
        }
      }
    }
  }
  return true;
}

// Walks from segment 0 to whichever unused segment touches the current end, until it is back at
// the first vertex. The caller must pass at least one segment; reversed starts the walk from that
// segment's other end.
bool coChainSegments(const CoCutSegments& segs, bool reversed, CoCutChain& chain) {
  chain.clear();
  std::array<bool, 6> used{};
  const CoCutSegment& first = segs.s[0];
  const int a = reversed ? first.b : first.a;
  chain.append(a);
  chain.append(reversed ? first.a : first.b);
  used[0] = true;
  for (;;) {
    const int end = chain.at(chain.size());
    int found = -1, ways = 0;
    for (int k = 0; k < segs.count; ++k) {
      const CoCutSegment& s = segs.s[static_cast<std::size_t>(k)];
      if (used[static_cast<std::size_t>(k)] || (s.a != end && s.b != end)) continue;
      ++ways;
      found = k;
    }
    // No continuation is a dead end and two or more are a fork; the walk gives up on both instead
    // of guessing.
    if (ways != 1) return false;
    const CoCutSegment& s = segs.s[static_cast<std::size_t>(found)];
    used[static_cast<std::size_t>(found)] = true;
    const int other = s.a == end ? s.b : s.a;
    // The first vertex is not appended again, so a closed chain has as many vertices as segments
    // used.
    if (other == a) return true;
    chain.append(other);
  }
}

// Builds the cut polygon straight from the vertex states, before any side polygon exists. CutFace
// is filled only after every test has passed, so it stays empty on false.
bool coCutPlane(CutInfo& r) {
  r.CutFace.clear();
  CoCutSegments segs;
  if (!coCutSegments(r, segs) || segs.count <= 2) return false;
  // start with the last segment across a face, else the last one picked from many points
  int start = -1;
  for (int kind : {3, 2}) {
    for (int k = 0; k < segs.count; ++k)
      if (segs.s[static_cast<std::size_t>(k)].kind == kind) start = k;
    if (start >= 0) break;
  }
  // coChainSegments starts at entry 0, so the chosen segment has to be moved there. If only kind 1
  // segments exist, start stays -1 and the order is left alone.
  if (start > 0) std::swap(segs.s[0], segs.s[static_cast<std::size_t>(start)]);
  CoCutChain chain;
  if (!coChainSegments(segs, false, chain) && !coChainSegments(segs, true, chain)) return false;
  // Fewer vertices than segments means the loop closed while some segments lay outside it: a loop
  // of 3 out of 5 segments is refused.
  if (chain.size() != segs.count) return false;
  for (int face = 1; face <= 6; ++face) {
    int on = 0;
    for (int k = 1; k <= chain.size(); ++k)
      if (ringPosition(face, chain.at(k)) != 0) ++on;
    if (on > 2) return false;  // the cut would run along the face
  }
  for (int k = 1; k <= chain.size(); ++k) r.CutFace.append(chain.at(k));
  return true;
}

// Takes the first edge of the cut polygon whose two ends both lie on the ring of the face. The
// outputs are untouched when it returns false.
bool coFaceCutEdge(const CutInfo& r, int face, int& a, int& b, int& pa, int& pb) {
  for (int k = 1; k <= r.CutFace.size(); ++k) {
    int c = 0, d = 0;
    polygonEdge(r.CutFace, k, c, d);
    const int pc = ringPosition(face, c), pd = ringPosition(face, d);
    if (pc != 0 && pd != 0) {
      a = c;
      b = d;
      pa = pc;
      pb = pd;
      return true;
    }
  }
  return false;
}

// Gives the whole face to the part that holds more of its corners. An equal count, including none
// on either side, goes to the dark part.
void coWholeSideFace(CutInfo& r, int face) {
  int nS = 0, nD = 0;
  for (int v : coFaceCorners(face)) {
    nS += r.state(v) == kStateSunny ? 1 : 0;
    nD += r.state(v) == kStateDark ? 1 : 0;
  }
  CoSidePolygon& whole = nS > nD ? r.sunny(face) : r.dark(face);
  CoSidePolygon& none = nS > nD ? r.dark(face) : r.sunny(face);
  setCorners(whole, face);
  none.clear();
}

// Builds the part of a face on one side of the cut edge: the two cut vertices, then the corners
// met walking the ring from second round to first. On face L with the cut 9-11, the walk from
// position 6 to 2 gives 9, 11, 4, 1, and the swapped call gives 11, 9, 2, 3. Both polygons run in
// ring order, which coOrientCutFace relies on.
int coWalkSide(const CutInfo& r, int face, int first, int second, int from, int to,
               CoSidePolygon& side) {
  side.clear();
  side.append(first);
  side.append(second);
  bool found = false;
  int state = kStateNone;
  for (int p = nextPosition(from); p != to; p = nextPosition(p)) {
    const int v = ringVertex(face, p);
    if (isEdgePoint(v)) continue;
    side.append(v);
    // The first corner off the cut decides the state of the side; kStateNone comes back if there
    // is no such corner.
    if (!found && r.state(v) != kStateCut) {
      found = true;
      state = r.state(v);
    }
  }
  return state;
}

bool coSplitSideFace(CutInfo& r, int face, int a, int b, int pa, int pb) {
  CoSidePolygon side1, side2;
  const int s1 = coWalkSide(r, face, a, b, pb, pa, side1);
  const int s2 = coWalkSide(r, face, b, a, pa, pb, side2);
  const bool known1 = isSideState(s1), known2 = isSideState(s2);
  if (!known1 && !known2) return false;            // neither side has a corner off the cut
  if (known1 && known2 && s1 == s2) return false;  // the cut separates two parts of one side
  // a side of no state takes the place the other side leaves
  const bool side1sunny = known1 ? s1 == kStateSunny : s2 == kStateDark;
  r.sunny(face) = side1sunny ? side1 : side2;
  r.dark(face) = side1sunny ? side2 : side1;
  return true;
}

bool coSideFaces(CutInfo& r, int face) {
  int a = 0, b = 0, pa = 0, pb = 0;
  if (!coFaceCutEdge(r, face, a, b, pa, pb)) {
    coWholeSideFace(r, face);
    return true;
  }
  if (!isEdgePoint(a) && !isEdgePoint(b)) {
    const CoFaceQuad& corners = coFaceCorners(face);
    const auto ia = std::find(corners.begin(), corners.end(), a) - corners.begin();
    const auto ib = std::find(corners.begin(), corners.end(), b) - corners.begin();
    // These are places in the list of four corners, where 0 and 3 are neighbours too. On face L
    // corners 1 and 4 give gap 3, a cell edge, while 1 and 3 give gap 2, a diagonal that does
    // split the face.
    const auto gap = ia > ib ? ia - ib : ib - ia;
    if (gap == 1 || gap == 3) {  // the cut runs along a cell edge
      coWholeSideFace(r, face);
      return true;
    }
  }
  return coSplitSideFace(r, face, a, b, pa, pb);
}

// Turns the cut polygon so that it faces into the sunny part. On E, N and H it must run along a
// shared edge in the same direction as the sunny polygon, on W, S and L in the opposite one. One
// shared edge settles the whole polygon, so the search ends at the first.
void coOrientCutFace(CutInfo& r) {
  CoCutPolygon& cut = r.CutFace;
  for (int face = 1; face <= 6; ++face) {
    const CoSidePolygon& s = r.sunny(face);
    for (int k = 1; k <= s.size(); ++k) {
      int c = 0, d = 0;
      polygonEdge(s, k, c, d);
      for (int j = 1; j <= cut.size(); ++j) {
        int e = 0, f = 0;
        polygonEdge(cut, j, e, f);
        const bool same = e == c && f == d;
        if (!same && !(e == d && f == c)) continue;
        // the rings of W, S, L face into the cell, those of E, N, H out of it
        if (same != cousIsHighFace(face)) coReverseList(cut.v.data(), cut.size());
        return;
      }
    }
  }
}

// A zero n.c tells the caller that this route failed. If no cut polygon was found, the vertex
// state counts stand in for the polygon totals, so that the larger part can still be chosen; if a
// side face fails, the totals reached so far are returned.
CoCutCounts coCutPlaneFirst(CutInfo& r) {
  CoCutCounts n;
  if (!coCutPlane(r)) {
    n.vS = countStates(r, kStateSunny);
    n.vD = countStates(r, kStateDark);
    return n;
  }
  for (int face = 1; face <= 6; ++face) {
    if (!coSideFaces(r, face)) return n;
    addSideCounts(r, face, n);
  }
  coOrientCutFace(r);
  n.c = r.CutFace.size();
  return n;
}

// Walks the ring once from a corner of state s and keeps that state's vertices and the cut ones.
// On face L with corner 1 sunny, the other corners dark and cuts at 9 and 12, the sunny polygon is
// 1, 9, 12 and the dark one 2, 3, 4, 12, 9. Without a corner of state s it starts at a cut corner,
// unless all four corners belong to the other part.
void SetUsualFace(const CutInfo& r, int face, int s, CoSidePolygon& p) {
  p.clear();
  const int o = s == kStateSunny ? kStateDark : kStateSunny;
  const auto cornerWith = [&](int state) {
    for (int pos = 1; pos <= 7; pos += 2)
      if (r.state(ringVertex(face, pos)) == state) return pos;
    return 0;
  };
  int start = cornerWith(s);
  if (start == 0) {
    int others = 0;
    for (int pos = 1; pos <= 7; pos += 2) others += r.state(ringVertex(face, pos)) == o ? 1 : 0;
    if (others == 4) return;
    start = cornerWith(kStateCut);
    if (start == 0) return;
  }
  p.append(ringVertex(face, start));
  int pos = start;
  for (int step = 1; step <= 7; ++step) {
    pos = nextPosition(pos);
    const int v = ringVertex(face, pos);
    if (r.state(v) == kStateNone || r.state(v) == o) continue;
    // In a full polygon a further vertex replaces the last one, so the count never passes the
    // capacity.
    if (p.size() == p.capacity())
      p.v.back() = static_cast<std::uint8_t>(v);
    else
      p.append(v);
  }
  // Fewer than three vertices enclose no area, so the part has no polygon on this face.
  if (p.size() < 3) p.clear();
}

// Takes out what lies between the first two cut edge points, so that they are joined directly.
// With corner 1 sunny and 9, 3 and 12 cut, the sunny polygon 1, 9, 3, 12 becomes 1, 9, 12.
void coTrimSidePolygon(const CutInfo& r, CoSidePolygon& p) {
  if (p.empty() || r.state(p.at(1)) == kStateCut) return;
  int i1 = 0, i2 = 0;
  for (int i = 1; i <= p.size() && i2 == 0; ++i) {
    if (!isEdgePoint(p.at(i)) || r.state(p.at(i)) != kStateCut) continue;
    (i1 == 0 ? i1 : i2) = i;
  }
  if (i1 == 0 || i2 == 0 || i2 - i1 <= 1) return;
  const auto first = p.v.begin() + i1, last = p.v.begin() + (i2 - 1);
  // i1 and i2 count from 1, so first is the vertex after i1 and last is vertex i2 itself. With 6
  // vertices, i1 = 2 and i2 = 5, vertices 3 and 4 go and 4 remain; the freed places are set to 0.
  std::fill(std::move(last, p.v.begin() + p.size(), first), p.v.end(), std::uint8_t{0});
  p.count = static_cast<std::uint8_t>(p.size() - (i2 - i1 - 1));
}

// Derives the cut polygon from the sunny side polygons, all six of which must be built beforehand.
// A sunny edge that no neighbouring face repeats borders the cut; each face gives at most one such
// edge, and these are then linked end to start.
bool SetCutFace(CutInfo& r, CoLines* log) {
  r.CutFace.clear();
  // the cut edge of each face, as (first, second); present when first is not 0
  std::array<std::array<int, 2>, 6> slot{};
  bool any = false;
  for (int face = 1; face <= 6; ++face) {
    const CoSidePolygon& s = r.sunny(face);
    for (int k = 1; k <= s.size(); ++k) {
      int c = 0, d = 0;
      polygonEdge(s, k, c, d);
      bool shared = false;
      for (int g : coFaceNeighbours(face)) shared = shared || hasEdge(r.sunny(g), c, d);
      if (shared) continue;
      // Low faces have their edge turned round because their rings face into the cell. All edges
      // then run the same way round, which the linking needs, and the polygon faces into the sunny
      // part as it does after coOrientCutFace.
      slot[static_cast<std::size_t>(face - 1)] =
          cousIsHighFace(face) ? std::array{c, d} : std::array{d, c};
      any = true;
      break;
    }
  }
  if (!any) {
    if (log != nullptr) log->push_back(" Error::SetCutFace(3): NoPoint = 0 !");
    return false;
  }
  CoCutPolygon chain;
  for (auto& e : slot)
    if (e[0] != 0) {
      chain.append(e[0]);
      chain.append(e[1]);
      e = {0, 0};
      break;
    }
  for (;;) {
    const int last = chain.at(chain.size());
    auto next = std::find_if(slot.begin(), slot.end(), [last](const std::array<int, 2>& e) {
      return e[0] != 0 && e[0] == last;
    });
    if (next == slot.end()) break;
    const int v = (*next)[1];
    *next = {0, 0};
    // In a loop of six edges the last one only leads back to the start. Its slot is already
    // emptied, so it does not count as left over below.
    if (chain.size() == kCutChainVertices) break;
    chain.append(v);
  }
  // An edge still in its slot was not reached by the chain, so the edges do not form one loop.
  const auto left =
      std::find_if(slot.begin(), slot.end(), [](const std::array<int, 2>& e) { return e[0] != 0; });
  if (left != slot.end()) {
    if (log != nullptr)
      log->push_back(ft::fwrite("(a,i1)", {std::string_view(" Error::SetCutFace(2): iDIR="),
                                           static_cast<std::int64_t>(left - slot.begin() + 1)}));
    return false;
  }
  // A loop shorter than six edges ends with its first vertex repeated: 9, 12, 17, 9 becomes the
  // triangle 9, 12, 17.
  if (chain.size() > 1 && chain.at(chain.size()) == chain.at(1)) --chain.count;
  r.CutFace = chain;
  return true;
}

// SetCutFace compares neighbouring faces, so it may run only after the sunny polygons of all six
// faces are built and trimmed.
CoCutCounts coUsualFacesFirst(CutInfo& r, CoLines* log) {
  CoCutCounts n;
  for (int face = 1; face <= 6; ++face) {
    SetUsualFace(r, face, kStateSunny, r.sunny(face));
    SetUsualFace(r, face, kStateDark, r.dark(face));
    if (!r.sunny(face).empty() && !r.dark(face).empty()) {
      coTrimSidePolygon(r, r.sunny(face));
      coTrimSidePolygon(r, r.dark(face));
    }
    addSideCounts(r, face, n);
  }
  n.c = SetCutFace(r, log) ? r.CutFace.size() : 0;
  return n;
}

// ---- cutting one cell -----------------------------------------------------------------------

namespace {

constexpr int kMsgNoMemory = 68;

// The record of a cell about to be cut: the edge fields of the table, no keys, no cut points,
// every state unknown, the media chosen, no polygons.
CutInfo newRecord(const CutInfo& edges, const CoSunnyDark& m) {
  CutInfo r;
  r.Frac = edges.Frac;
  r.PRPS_Before = edges.PRPS_Before;
  r.PRPS_After = edges.PRPS_After;
  r.ObjVOL_Before = edges.ObjVOL_Before;
  r.ObjVOL_After = edges.ObjVOL_After;
  r.ObjCross = edges.ObjCross;
  r.PRPS_SUNNY = m.PRPS_SUNNY;
  r.PRPS_DARK = m.PRPS_DARK;
  r.OBJVOL_SUNNY = m.OBJVOL_SUNNY;
  r.OBJVOL_DARK = m.OBJVOL_DARK;
  r.OBJ_CUT = m.OBJ_CUT;
  return r;
}

// No ring edge of a face joins a sunny and a dark corner without a cut point.
bool edgesCut(const CutInfo& r) {
  for (int face = 1; face <= 6; ++face)
    for (int k = 1; k <= 7; k += 2) {
      const int a = r.state(ringVertex(face, k)), p = r.state(ringVertex(face, k + 1));
      // For k = 7 the edge point is at position 8 and the second corner wraps to position 1.
      const int b = r.state(ringVertex(face, nextPosition(k + 1)));
      if (p != kStateCut &&
          ((a == kStateSunny && b == kStateDark) || (a == kStateDark && b == kStateSunny)))
        return false;
    }
  return true;
}

void printRecord(CoLines& log, const CutInfo& r) {
  const auto text = [](std::string_view label, std::int16_t m) {
    return std::string(label) + cousMediumText(m);
  };
  const auto number = [](std::string_view label, std::string_view f, std::int16_t n) {
    return ft::fwrite(f, {label, std::int64_t{n}});
  };
  static constexpr std::string_view kNames[6] = {"W", "E", "S", "N", "L", "H"};
  log.emplace_back(" ----- Sunny faces -----");
  log.push_back(text("PRPS_SUNNY....= ", r.PRPS_SUNNY));
  log.push_back(number("OBJVOL_SUNNY..= ", "(a,i4)", r.OBJVOL_SUNNY));
  log.push_back(text("PRPS_DARK.....= ", r.PRPS_DARK));
  log.push_back(number("OBJVOL_DARK...= ", "(a,i4)", r.OBJVOL_DARK));
  for (int f = 1; f <= 6; ++f) coPrintFaceVertices(log, kNames[f - 1], r.sunny(f));
  log.emplace_back(" ----- Dark faces -----");
  for (int f = 1; f <= 6; ++f) coPrintFaceVertices(log, kNames[f - 1], r.dark(f));
  log.emplace_back(" ----- Cut face -----");
  log.push_back(number("OBJ_CUT.......= ", "(a,i5)", r.OBJ_CUT));
  coPrintFaceVertices(log, "CUT", r.CutFace);
}

}  // namespace

// A medium that is neither of the pair changes nothing, and a corner already marked as cut stays
// cut. This lets the three directions visit the same corner one after another.
void coSetVertexState(CutInfo& r, std::int16_t m, int v) {
  std::uint8_t& s = r.state(v);
  if (s == kStateUnknown) {
    if (m == r.PRPS_SUNNY)
      s = kStateSunny;
    else if (m == r.PRPS_DARK)
      s = kStateDark;
  } else if ((s == kStateDark && m == r.PRPS_SUNNY) || (s == kStateSunny && m == r.PRPS_DARK)) {
    s = kStateUnknown;  // seen on both sides
  }
}

// Sets the states of one direction's edge points and has its edges vote on the corners they join.
// A direction that is not present only clears its edge points and leaves the corners to the
// others.
void coSetNodesState(CutInfo& r, const CousBaseGrid& g, std::int32_t IX, std::int32_t IY,
                     std::int32_t IZ, int dir, bool present) {
  const std::int32_t at = dir == 0 ? IX : dir == 1 ? IY : IZ;
  const CousAxisLines lines = cousFineLines(g, dir);
  for (int e = 1; e <= 4; ++e) {
    const CoCutEdge& E = coCutEdge(dir, e);
    if (!present) {
      r.state(E.p) = kStateNone;
      continue;
    }
    const std::int16_t before = coEdgeValue(r.PRPS_Before, dir, e);
    const int kind = coEdgeCutKind(r, dir, e);
    if (kind == 0) {
      coSetVertexState(r, before, E.a);
      coSetVertexState(r, before, E.b);
      r.state(E.p) = kStateNone;
      continue;
    }
    // The votes come first, so that a crossing at a corner can overwrite them with kStateCut
    // below. The edge point is then dropped, as the corner itself is the cut vertex.
    coSetVertexState(r, before, E.a);
    coSetVertexState(r, coEdgeValue(r.PRPS_After, dir, e), E.b);
    r.state(E.p) = kStateCut;
    if (kind == 1) {  // the surface passes through the first corner
      r.state(E.a) = kStateCut;
      r.state(E.p) = kStateNone;
    } else if (kind == 2) {  // through the second
      r.state(E.b) = kStateCut;
      r.state(E.p) = kStateNone;
    } else {
      // Base coordinate plus the fraction of the cell width: base 2.0, width 0.5 and fraction 0.25
      // give 2.125. Edge points start at number 9, hence the shift to index 0.
      r.EdgeXYZ.at(static_cast<std::size_t>(E.p - 9)) = r.frac(dir, e) * lines.D(at) + lines.F(at);
    }
  }
}

// Tells the kind of one part from its face sizes alone, the cut polygon counting as one face;
// empty sides do not count. Two triangles and three quadrilaterals make a wedge, six
// quadrilaterals a hexahedron, and mixes not listed here a polyhedron. Each return also raises the
// tally of its kind in s.
CoCellKind SetTypeCutCells(CoCutPass& s, const std::array<CoSidePolygon, 6>& sides,
                           const CoCutPolygon& cut) {
  int t = 0, q = 0, o = 0;
  const auto count = [&](int n) {
    if (n == 0) return;
    if (n == 3)
      ++t;
    else if (n == 4)
      ++q;
    else
      ++o;
  };
  for (const CoSidePolygon& p : sides) count(p.size());
  count(cut.size());
  const int n = t + q + o;
  if (n <= 2) return ++s.No_UNKNOW_CUT_CELL, CoCellKind::Degenerate;
  if (n == 4 && t == 4) return ++s.No_TETRA_CUT_CELL, CoCellKind::Tetra;
  if (n == 5 && t == 4 && q == 1) return ++s.No_PYRAMID, CoCellKind::Pyramid;
  if (n == 5 && t == 2 && q == 3) return ++s.No_WEDGE, CoCellKind::Wedge;
  if (n == 6 && q == 6) return ++s.No_HEXAHEDRON, CoCellKind::Hexa;
  return ++s.No_POLYHEDRON, CoCellKind::Polyhedron;
}

// The record to discard must be the last in CutInfos. Its media and object are copied to the cell
// before the pop, after which any reference to that record is dead.
void coWholeCell(CousOctree& t, std::int32_t leaf, std::string_view step, bool sunny,
                 CoLines* log) {
  const CutInfo& r = t.CutInfos.back();
  ARCell& c = t.at(leaf);
  c.ObjCross = r.OBJ_CUT;
  c.PRPS = sunny ? r.PRPS_SUNNY : r.PRPS_DARK;
  c.ObjVOL = sunny ? r.OBJVOL_SUNNY : r.OBJVOL_DARK;
  t.CutInfos.pop_back();
  if (log != nullptr)
    log->push_back("******* " + std::string(step) +
                   (sunny ? ": GO to SUNNY WHOLE CELL!" : ": GO to DARK WHOLE CELL!"));
}

// Returns true if the cell was cut and its record kept, false if it stays whole with a single
// medium. The steps must run in this order, as each reads what earlier ones wrote into the record.
bool coCutOneCell(CoCutPass& s, CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                  const std::array<bool, 3>& present, CousOctree& t, std::int32_t leaf) {
  CoLines lines;
  CoLines* log = s.print && coIsOpen(d, kSlotDebugLog) ? &lines : nullptr;
  const auto flush = [&] {
    for (const std::string& l : lines) coWriteSlot(d, kSlotDebugLog, l);
    lines.clear();
  };
  // Removes the record, so r must not be used after this call; the caller returns at once.
  const auto fail = [&](std::string_view step, bool sunny) {
    coWholeCell(t, leaf, step, sunny, log);
    flush();
    return false;
  };
  const std::int32_t IX = t.at(leaf).IX, IY = t.at(leaf).IY, IZ = t.at(leaf).IZ;

  if (log != nullptr) coPrintCutInfo(*log, s.Edges, IX, IY, IZ, keys.DbgCutCell);  // 1
  if (!coSetSunnyDark(s.media, s.Edges, present, t.at(leaf), log)) {               // 2
    flush();
    return false;
  }
  bool stored = static_cast<std::int64_t>(t.CutInfos.size()) < t.MaxCutInfos;  // 3
  if (stored) {
    try {
      t.CutInfos.push_back(newRecord(s.Edges, s.media));
    } catch (const std::bad_alloc&) {
      stored = false;
    }
  }
  if (!stored) {
    flush();
    coReportError(d, coMsg(d, kMsgNoMemory) + " ARCells.CutInfo");
  }
  // The reference holds only as long as CutInfos neither grows nor loses this record.
  CutInfo& r = t.CutInfos.back();

  for (int dir = 0; dir < 3; ++dir)  // 4
    coSetNodesState(r, g, IX, IY, IZ, dir, present[static_cast<std::size_t>(dir)]);

  s.nS = countStates(r, kStateSunny);  // 5: TestNodesState
  s.nD = countStates(r, kStateDark);
  int unknown = 0;
  for (int v = 1; v <= kCutVertices; ++v) {
    if (r.state(v) != kStateUnknown) continue;
    ++unknown;
    if (log != nullptr)
      log->push_back(ft::fwrite(
          "(a,i2)",
          {std::string_view(" Error::TestNodesState: unknow vertex iPH="), std::int64_t{v}}));
  }
  if (log != nullptr && (unknown == 0 || !keys.DbgCutCell))
    coPrintNodesState(*log, r, keys.DbgCutCell);
  // An unknown state leaves no way to build the polygons, so the part with more vertices takes the
  // cell, the sunny one on a tie.
  if (unknown != 0) return fail("TestNodesState", s.nS >= s.nD);
  // With vertices of one part only, the surface merely touches the cell, and that part takes it
  // whole.
  if (s.nS == 0 || s.nD == 0) return fail("OneFaceIntersection", s.nS != 0);  // 6

  const CoCutCounts n = keys.cutModel() == CousCutModel::CutPlaneFirst
                            ? coCutPlaneFirst(r)
                            : coUsualFacesFirst(r, log);               // 7
  if (log != nullptr && !keys.DbgCutCell) printRecord(*log, r);        // 8
  if (n.vS == 0 || n.vD == 0) return fail("SetUsualFace", n.vS != 0);  // 9
  if (n.c == 0) return fail("SetCutFace", n.vS >= n.vD);               // 10
  if (!edgesCut(r)) return fail("TestEdge", n.vS >= n.vD);             // 11

  for (int v = 1; v <= kCutVertices; ++v) {  // 12: the vertex keys
    const std::uint8_t st = r.state(v);
    // Skipped vertices keep key 0, which marks them as not belonging to the cell; dark ones are
    // skipped when there is no dark medium.
    if (st == kStateNone || (st == kStateDark && r.PRPS_DARK == kPRPSNone)) continue;
    const CoVertexOffset& o = coVertexOffset(v);
    r.Point[static_cast<std::size_t>(v - 1)] = coKeyOfVertex(g, IX, IY, IZ, o[0], o[1], o[2]);
    // Counted per cell, so an edge point shared by several cut cells is counted once in each.
    if (isEdgePoint(v)) ++s.No_CUT_SUMPOINT;
  }

  // A pyramid is recognised as a kind but not kept as a cut part: the cell goes whole, to the part
  // with polygons on more faces.
  const auto rejected = [](CoCellKind kind) {
    return kind == CoCellKind::Pyramid || kind == CoCellKind::Degenerate;
  };
  r.TypeSunny = SetTypeCutCells(s, r.SunnyFaces, r.CutFace);  // 13
  if (rejected(r.TypeSunny)) return fail("SetTypeCutCells(Sunny)", n.fS >= n.fD);
  r.TypeDark = CoCellKind::NotUsed;  // 14
  if (r.PRPS_DARK != kPRPSNone) {
    r.TypeDark = SetTypeCutCells(s, r.DarkFaces, r.CutFace);
    if (rejected(r.TypeDark)) return fail("SetTypeCutCells(Dark)", n.fS >= n.fD);
  }
  if (log != nullptr) {  // 15
    log->push_back(" Type of SUNNY CELL : " + std::string(cousCellKindText(r.TypeSunny)));
    log->push_back(" Type of DARK  CELL : " + std::string(cousCellKindText(r.TypeDark)));
  }
  // The record is the last one, so the size is its number counted from 1. It is set only here,
  // after the last step that can fail, so a cell never refers to a record that was taken off
  // again.
  t.at(leaf).CutInfo = static_cast<std::int32_t>(t.CutInfos.size());  // 16
  flush();
  return true;
}

}  // namespace co
