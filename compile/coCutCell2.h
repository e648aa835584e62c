// Cutting one cell: the sunny and the dark medium of a cut cell, and the polygons of its two
// parts on the six cell faces with the cut polygon between them.
//
// Media. The media met on the cell's edges are gathered in the PRPSS list; a cell whose edges
// show other than exactly two media is not cut but made whole with its most frequent medium.
// Of two media the flow side is sunny: a structure or porous medium is dark against a flow
// medium, a structure against a porous one; of two media of one kind the one met second is
// sunny; the medium 0 (no cell) is always dark, and a dark medium 0 means the cell has no dark
// part. The object whose surface cuts the cell is the one crossing most edges.
//
// Polygons. From the vertex states (corners sunny or dark, points on the cut surface) each
// face gets its sunny and its dark polygon, both in the direction of the face's ring, and the
// cut face is oriented so that its normal (right-hand rule) points into the sunny part. Two
// constructions give them:
// - cut plane first (coCutPlaneFirst): the cut face is chained from the surface points on the
//   face rings, each face is split along the cut face's edge on it, the cut face is oriented;
// - usual faces first (coUsualFacesFirst): each face's polygons are walked from the vertex
//   states, the cut face is chained from the edges of the sunny polygons that no neighbouring
//   face shares.
// Both report the summed vertex counts vS, vD and the numbers fS, fD of the sunny and dark
// side polygons, and the vertex count c of the cut face (0 when none was built).
//
// Traces go to the debug log `log` when the cell's print flag is on (log not null).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "compile/coCutCell.h"
#include "compile/coPOLYHED.h"
#include "compile/cousdata.h"

namespace co {

// ---- sunny and dark media -------------------------------------------------------------------

inline constexpr int kMaxPRPSS = 8;

// One medium of the PRPSS list: its code, the volume object last met with it and its repeat
// counter.
struct CoPRPSSEntry {
  std::int16_t PRPS = kPRPSNothingFound;
  std::int16_t ObjVOL = kPRPSNothingFound;
  std::int16_t NoPRPS = 0;
};

// The media of the cell being cut and the choice made of them.
struct CoSunnyDark {
  std::array<CoPRPSSEntry, kMaxPRPSS> PRPSS{};
  // Distinct media met. A medium met when the list is full is counted but not stored, so the
  // cell shows more than two media and goes whole with the most frequent stored one.
  std::int16_t NoPRPSS = 0;
  std::int16_t PRPS_SUNNY = kPRPSNothingFound;  // -888: not chosen
  std::int16_t PRPS_DARK = kPRPSNothingFound;   // 0: the cell has no dark part
  std::int16_t OBJVOL_SUNNY = 0;
  std::int16_t OBJVOL_DARK = 0;
  std::int16_t OBJ_CUT = 0;
};

// Adds the medium and its volume object to the list: a medium already there counts once more
// and takes the new volume object; a new one is appended with counter 0.
void coAddOnePRPS(CoSunnyDark& sd, std::int16_t PRPS, std::int16_t ObjVOL);
// Mode 0: empties the list. Mode 1: adds the media of the crossed edges of direction dir (an
// edge crossed inside: both sides; at its first corner: the side after; at its second corner:
// the side before). Mode 2: adds the medium before of every uncrossed edge of dir. Mode 3:
// with exactly two media, entry 1 becomes sunny and entry 2 dark (result true); otherwise the
// cell is made whole with the medium and volume object of the most frequent entry (the first
// of equal counters) and traced, and the result is false. Modes 0-2 return true.
bool AddPRPSS(CoSunnyDark& sd, const CutInfo& cut, int mode, int dir, ARCell& cell, CoLines* log);
// Gives the two media their roles: they exchange (with their volume objects) unless the dark
// one is a structure without porosity against a sunny flow or porous medium, or a porous one
// against a sunny flow medium without porosity. Nothing when no pair was chosen or there is no
// dark medium.
void coCheckSunnyDarkOrder(CoSunnyDark& sd);
// OBJ_CUT: the crossing object of most crossed edges (ends included), the first met in the
// order X, Y, Z edges 1-4 among equally frequent ones; 0 when no edge is crossed.
void coSetObjCut(CoSunnyDark& sd, const CutInfo& cut);
// The media of a cell about to be cut, in order: no choice yet, the list emptied, the crossed
// edges of the directions with rays (present[d - 1]), their uncrossed edges, the choice, the
// order check and OBJ_CUT. False when the cell has no pair of media: it is whole then.
bool coSetSunnyDark(CoSunnyDark& sd, const CutInfo& cut, const std::array<bool, 3>& present,
                    ARCell& cell, CoLines* log);

// ---- the cut pass ---------------------------------------------------------------------------

// The state of the cut pass: the edge intersections of the leaf being classified, the media
// and vertex counts of the cell being cut, its print flag, and the counters of the pass.
struct CoCutPass {
  // The edge-intersection table of the leaf being classified: the edge fields of the record (Frac,
  // PRPS_Before/After, ObjVOL_Before/After, ObjCross), refilled for each leaf that needs it;
  // a new record starts as a copy of it.
  CutInfo Edges;
  std::int32_t IsCutFound = 0;  // some edge has an interface crossing
  CoSunnyDark media;            // the media of the cell being cut
  int nS = 0, nD = 0;           // its sunny and dark vertices
  bool print = false;           // its traces go to the debug log
  // cells declared cut, cut cells made whole
  std::int32_t NoCutCells = 0, NoCutToWhole = 0;
  // parts by kind (SetTypeCutCells) and the cut points that took a key
  std::int32_t No_UNKNOW_CUT_CELL = 0, No_TETRA_CUT_CELL = 0, No_PYRAMID = 0, No_WEDGE = 0,
               No_HEXAHEDRON = 0, No_POLYHEDRON = 0;
  std::int32_t No_CUT_SUMPOINT = 0;
};

// Cuts leaf c (medium -999, its edge table in s.Edges): the media, the record (a failed
// allocation is message 68 " ARCells.CutInfo", fatal), the vertex states of the directions
// with rays (present), the side polygons and the cut face (cut plane first or usual faces
// first, as the cut-face model says), the tests, the vertex keys and the kinds of the two parts.
// True: the cell's CutInfo names the new record. False: the cell is whole (medium, volume
// object and, after a failure past the media, OBJ_CUT as its ObjCross) and holds no record.
// With s.print the steps are traced into the debug log.
bool coCutOneCell(CoCutPass& s, CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                  const std::array<bool, 3>& present, CousOctree& t, std::int32_t c);
// Ends a failed cut of leaf c at step `step`: the record (the last one) released, OBJ_CUT as
// the cell's ObjCross, the medium and volume object of the sunny or the dark part as the
// cell's; traced into log when it is not null.
void coWholeCell(CousOctree& t, std::int32_t c, std::string_view step, bool sunny, CoLines* log);
// The states and cut coordinates of the four edges of direction dir (0-2) from the edge fields
// of r; without rays (present false) the edge points get state 0.
void coSetNodesState(CutInfo& r, const CousBaseGrid& g, std::int32_t IX, std::int32_t IY,
                     std::int32_t IZ, int dir, bool present);
// The state of vertex v after it is seen with medium m.
void coSetVertexState(CutInfo& r, std::int16_t m, int v);
// The kind of a part from its six side polygons and the cut face (degenerate, tetrahedron,
// pyramid, wedge, hexahedron, else general); the counter of the kind grows by one.
CoCellKind SetTypeCutCells(CoCutPass& s, const std::array<CoSidePolygon, 6>& sides,
                           const CoCutPolygon& cut);

// ---- side polygons and the cut face ---------------------------------------------------------

struct CoCutCounts {
  int vS = 0, vD = 0;  // summed vertex counts of the sunny and of the dark side polygons
  int fS = 0, fD = 0;  // non-empty sunny and dark side polygons
  int c = 0;           // vertices of the cut face; 0 none
};

// A segment of the cut face on one face: its two surface points and its kind (1 along a cell
// edge, 2 picked from more than two surface points, 3 across the face).
struct CoCutSegment {
  std::uint8_t a = 0, b = 0, kind = 0;
};
struct CoCutSegments {
  std::array<CoCutSegment, 6> s{};
  int count = 0;
};
// The chain of the cut face while it is built.
using CoCutChain = CoPolygon<7>;

// Construction 1. On failure of the cut face: c = 0, vS and vD the numbers of sunny and dark
// vertices, fS = fD = 0; on failure of a face: c = 0 and the counts of the faces before it.
CoCutCounts coCutPlaneFirst(CutInfo& r);
// The cut face from the surface points of the face rings; false when it cannot be built.
bool coCutPlane(CutInfo& r);
// The segments of the faces W..H, at most one per face; false when a face offers more than
// one segment between two edge points.
bool coCutSegments(const CutInfo& r, CoCutSegments& segs);
// Chains the segments into a closed loop starting with the first (reversed when asked); false
// when the loop does not close or a vertex has other than one way on.
bool coChainSegments(const CoCutSegments& segs, bool reversed, CoCutChain& chain);
// The sunny and the dark polygon of the face; false on a face split into two sides of one
// state or into two sides of no state.
bool coSideFaces(CutInfo& r, int face);
// The first edge (a, b) of the cut face with both vertices on the face's ring, with their ring
// positions; false when there is none.
bool coFaceCutEdge(const CutInfo& r, int face, int& a, int& b, int& pa, int& pb);
// The face's four corners go to the side of most corners (a tie to the dark side).
void coWholeSideFace(CutInfo& r, int face);
// Splits the face along the cut edge (a, b); false as coSideFaces.
bool coSplitSideFace(CutInfo& r, int face, int a, int b, int pa, int pb);
// One side of a split face: first, second, then the corners met walking the ring from position
// from + 1 up to, not including, position to. Returns the state of the first of those corners
// not on the cut surface, kStateNone when there is none.
int coWalkSide(const CutInfo& r, int face, int first, int second, int from, int to,
               CoSidePolygon& side);
// Turns the cut face so that its normal points into the sunny part.
void coOrientCutFace(CutInfo& r);

// Construction 2.
CoCutCounts coUsualFacesFirst(CutInfo& r, CoLines* log);
// The polygon of side state s (2 sunny, 3 dark) on the face.
void SetUsualFace(const CutInfo& r, int face, int s, CoSidePolygon& p);
// Drops the vertices between the first two surface points on edges of the polygon.
void coTrimSidePolygon(const CutInfo& r, CoSidePolygon& p);
// The cut face from the edges of the sunny polygons that no neighbouring face shares; false
// (and traced) when an edge is left over or none is found.
bool SetCutFace(CutInfo& r, CoLines* log);

}  // namespace co
