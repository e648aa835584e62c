// The result document as the scene objects read it: the grid of one computed case (structured
// or unstructured, Cartesian or cylindrical), its per-cell materials, its patches, its geometry
// objects and the document's own slab. The objects never change it. fieldscope's document
// derives from it and fills it; arrays are 1-based (element 0 unused) as the case's indexes
// are, and the per-cell arrays are contiguous in CellIndex order so that a draw reads them
// directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/scene/aTypes.h"

namespace scene {

// A boundary patch. On structured grids a box of cells with face bits: 1/2 the lower/upper
// face along the first axis, 4/8 along the second, 16/32 along the third.
struct TScenePatch {
  bool Shown = true;
  int i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
  int PerCell = 1;         // 0: the face bits come from CellTable
  bool BoxFaces = false;   // the bits come from BoxFaceBits by the faces of the box
  std::uint8_t Faces = 0;  // the uniform bit set
  // The bit sets of the cells on i = i2, i = i1, j = j2, j = j1, k = k2, k = k1.
  std::array<std::uint8_t, 6> BoxFaceBits{};
  // Two bytes per cell of the box (i fastest, from entry 1 at bytes 0, 1); the first byte holds
  // the face bits.
  std::vector<std::uint8_t> CellTable;
  int TypeCode = 0;  // the patch's view code
  // Unstructured grids: the patch's cells and faces (numbers from 1).
  std::vector<int> UCells;
  std::vector<int> UFaces;
};

enum TGeoKind : int { gkPoint = 1, gkQuads = 2, gkTriangles = 3, gkContour = 4 };

// A geometry object of the compiled case (a record of the .kgeo file); coordinates (radius,
// angle, z) on cylindrical grids.
struct TSceneGeoObject {
  bool Shown = true;
  std::string Name;  // up to 16 characters
  int Kind = gkPoint;
  int TypeCode = 0;  // the view code of the patch that made it
  TAPoint4 Point{};
  std::vector<TARECT> Quads;
  std::vector<TATriangle> Tris;
  // The closed contour (a, b) in the plane across ContourAxis: (y, z) for axis 1, (z, x) for
  // axis 2, (x, y) for axis 3; extruded from ContourFrom to ContourTo along the axis.
  std::vector<float> ContourA, ContourB;
  int ContourAxis = 3;
  float ContourFrom = 0, ContourTo = 0;
  int QuadCount() const { return int(Quads.size()); }
  int TriCount() const { return int(Tris.size()); }
  int ContourCount() const { return int(ContourA.size()); }
};

// An unstructured cell: its flags and its box, the bounds of its nodes (grid coordinates).
// Its first fine-grid index along each axis and the extent of its refinement level there: it
// covers the fine indices First .. First + Span.
struct TSceneUCell {
  bool Flow = false, Solid = false, FS = false;
  std::array<double, 3> Lo{}, Hi{};
  std::array<int, 3> First{1, 1, 1}, Span{};
};

// A particle track of the run's track file: its points' values per track variable (variable 1,
// 2, 3 the x, y, z coordinates; Values[v - 1][p] the value of variable v at point p from 0) and
// each variable's extremes along the track (Min[v - 1], Max[v - 1]).
struct TSceneTrack {
  bool Shown = true;
  int PointCount = -1;  // -1: a track without points
  std::vector<std::vector<float>> Values;
  std::vector<float> Min, Max;
};

// A surface of a polygon file: per polygon its point count and that many point numbers from 0
// (Connectivity), the points' coordinates three singles each.
struct TSceneSurface {
  bool Loaded = false;
  int PolygonCount = 0;
  std::vector<int> Connectivity;
  std::vector<float> Points;
};

// A micro-level zone (the tube-bundle fields): NX × NY cells in plan, NL layers, the fields one
// after another in Values (from 1): value of field f, cell (i, j), layer q at
// (f − 1) ValuesPerField + NX (j − 1) + i + ValuesPerLayer (q − 1).
struct TMicroZone {
  int FieldCount = 0;
  std::vector<std::string> FieldNames;  // field f at f − 1, up to 16 characters
  int NX = 0, NY = 0, NL = 0;
  int ValuesPerLayer = 0, ValuesPerField = 0;
  float dx = 0, dy = 0;
  std::vector<float> LayerThickness, LayerCentre;  // layer q at q − 1
  std::vector<float> Values;                       // element 0 unused
};

// The up to 7 face polygons of an unstructured cell, each of up to 6 node numbers (0 none).
using TCellFaces = std::array<std::array<int, 6>, 7>;

class SceneDoc {
 public:
  virtual ~SceneDoc() = default;

  // 1 structured Cartesian, 2 structured cylindrical, 3 unstructured Cartesian, 4 unstructured
  // cylindrical; SetGridMode keeps the two flags with it.
  int GridMode = 1;
  bool Unstructured = false, Cylindrical = false;
  void SetGridMode(int mode);

  // Cells per axis (with the two boundary cells when above 1).
  int NX = 1, NY = 1, NZ = 1;
  int N(int axis) const { return axis == 1 ? NX : axis == 2 ? NY : NZ; }
  // Per axis (0: first) the face coordinates F[1..N] (F[2] too for N 1) and the centres C[1..N].
  std::array<std::vector<double>, 3> F, C;
  // The inner index box.
  int I1 = 1, I2 = 1, J1 = 1, J2 = 1, K1 = 1, K2 = 1;
  double x0 = 0, y0 = 0;  // the cylinder's centre

  // Per structured cell, in CellIndex order (element 0 unused): material numbers, 0 none.
  std::vector<std::int32_t> FlowMaterial, SolidMaterial, FSModel;

  std::vector<TScenePatch> Patches;
  std::vector<TSceneGeoObject> GeoObjects;  // object n of the document is GeoObjects[n - 1]
  int MaxContourPoints = 0;                 // the longest contour of GeoObjects

  // Unstructured grid (numbers from 1; element 0 unused).
  std::vector<TSceneUCell> UCells;
  std::vector<std::uint16_t> CellFlags;
  std::vector<std::array<int, 6>> FaceNodes;  // per face its nodes, 0 none
  std::array<double, 3> DomainLo{}, DomainHi{};

  // The current field: its values in CellIndex order (on unstructured grids per cell; empty: no
  // field); per axis the positions of its values (the cell centres, or the faces along an axis
  // where it is stored on faces) and their index range.
  std::vector<float> Field;
  std::vector<float> PosX, PosY, PosZ;
  std::int32_t FieldIFirst = 0, FieldILast = 0, FieldJFirst = 0, FieldJLast = 0, FieldKFirst = 0,
               FieldKLast = 0;
  // The current vector field's components in CellIndex order (per node on unstructured grids;
  // radial, angular and axial on cylindrical grids); VecU empty: no vector field.
  std::vector<float> VecU, VecV, VecW;
  bool HasField() const { return !Field.empty(); }
  bool HasVectorField() const { return !VecU.empty(); }

  // The particle tracks (track n at n from 0) and the names of their variables (variable v at
  // v − 1, up to 16 characters).
  std::vector<TSceneTrack> Tracks;
  std::vector<std::string> TrackVarNames;
  int TrackCount() const { return int(Tracks.size()); }
  // The surface of the current step.
  TSceneSurface Surface;
  // The micro-level zone.
  TMicroZone MicroZone;

  // The document's current slab: its axis (1..3) and its index along the axis.
  int SlabAxis = 3, SlabPos = 0;
  // The node values of a slab (CalcSlabNodeValues), at SlabIndex of the node.
  std::vector<float> SlabValues;

  // Counts the document's changes (a case opened, a step read): objects that report a fault
  // once report it again after a change.
  int Generation = 0;

  // (a cos b + x0, a sin b + y0, c, 0) on cylindrical grids, else (a, b, c, 0).
  TAPoint4 MakeCartesianPoint(double a, double b, double c) const;
  TAPoint4 ToCartesian(const TAPoint4& p) const;
  void XYToCartesian(TAPoint4& p) const;
  int CellIndex(int i, int j, int k) const { return i + NX * ((j - 1) + NY * (k - 1)); }
  // 1 for k 0 or a cell without flow and solid material, 4 with an FS model, 2 flow, 3 solid.
  int USCellKind(int k) const;
  // Cartesian component c (1..3) of the current vector field at structured cell (i, j, k): on
  // cylindrical grids the radial and angular values rotated by the angle C[j] of the second
  // axis (c 1: u cos φ − v sin φ, c 2: u sin φ + v cos φ); 0 without a vector there.
  float VectorComponent(int c, int i, int j, int k) const;
  // Whether the box of unstructured cell k along the axis holds the centre C[n] of the axis,
  // bounds included.
  bool InObjectRange(int k, int axis, int n) const;

  // A structured slab's node values from the current field's cell values into SlabValues.
  virtual void CalcSlabNodeValues(int Axis, int S) = 0;
  // The place in SlabValues of node (a, b) of a slab of the axis.
  virtual int SlabIndex(int Axis, int A, int B) const = 0;
  // Whether structured cell (i, j, k) has a material the current field is defined in.
  virtual bool IsCellShown(int I, int J, int K) const = 0;
  // The same for unstructured cell k.
  virtual bool IsUSCellShown(int k) const = 0;

  // The section of unstructured cell k with the plane at s across the axis: up to 6 points
  // (mode 1: the field value as w) and in mode 2 the vector at each; the point count, 0 when
  // the plane misses the cell.
  virtual int ObjectSlabSection(int k, double s, int axis, int mode, TAPoint4* points,
                                TAPoint4* vectors) const = 0;
  // The face polygons of unstructured cell k; their count.
  virtual int CellFaces(int k, TCellFaces& faces) const = 0;
  // Unstructured node n; w the current field's value there when asked, else 0.
  virtual TAPoint4 NodePoint(int n, bool WithValue) const = 0;
};

}  // namespace scene
