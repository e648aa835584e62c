// fieldscope's result document: the one opened case. It holds the grid (structured Cartesian or
// cylindrical, or the octree grid with cut cells), the patches, materials and porous models, the
// variables, the saved steps and the one current field. The main window makes one per opened
// case (Create), fills it with OpenCase and frees it (Destroy) when another case is opened or
// the program ends; every window and scene object reads it through the context's CurrentDoc.
//
// The scene's part of the document (grid mode, NX, NY, NZ, the faces F and centres C, the inner
// index box, the per-cell materials, the patches as the scene draws them, the unstructured cell
// extents, flag words and face nodes, the slab) is SceneDoc's and filled here; the names of
// this class refer to the same storage (XF is F[0], IFirst is I1, CellFlowMat is FlowMaterial ...).
// The geometry objects of the .kgeo file are the scene's GeoObjects (object n at n - 1).
// Arrays are used from index 1, element 0 unused, as the case's numbers are.
//
// The document needs no widget: its status texts and repaints go through TDocStatus, its boxes
// through the GUI's message service (gui/common/kvServices.h).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/scene/aSceneDoc.h"

class QTableView;

namespace os {
class Unit;
}
namespace cf {
class KgrUsRecords;
struct GridObject;
}  // namespace cf

namespace fieldscope {

// How the document reports progress while it reads: the status bar's one text, a repaint of
// the window (an event pump) and the wait cursor. Each may be left empty.
struct TDocStatus {
  std::function<void(const QString&)> Text;
  std::function<void()> Repaint;
  std::function<void(bool on)> WaitCursor;

  void Show(const QString& text) const;
};

// One saved step: its results file and free-surface file (names without the folder) and time.
struct TTimeInfo {
  std::string ResultFile;
  std::string VofFile;
  float Time = 0;
};

// An entry of the step list: the text shown ("%.5g ,сек" of the time) and its step.
struct TStepEntry {
  QString Text;
  TTimeInfo Info;
};

// One unstructured cell as the document keeps it.
struct TUSCell {
  std::int16_t I = 0, J = 0, K = 0;  // first fine background index along X, Y, Z
  std::int16_t ObjID = 0;
  std::uint8_t Level = 0;
  std::uint8_t FlowMat = 0, StructMat = 0, PorousModel = 0;
  std::uint8_t Shape = 0;  // 10 tetrahedron, 12 hexahedron, 13 wedge, 14 pyramid, 25 cut cell
  std::array<std::int32_t, 2> VertexCode{};
  std::array<std::int32_t, 10> NodeNo{};  // 0: no node
  std::array<float, 3> BoxMin{}, BoxMax{};
  std::int32_t CBLLayer = 0;
  std::array<float, 3> Centre{};
  // The number of its nodes (the filled places of NodeNo come first).
  int UsedNodes() const {
    int n = 0;
    while (n < int(NodeNo.size()) && NodeNo[std::size_t(n)] != 0) ++n;
    return n;
  }
};

// Bits of a face's Flags word.
inline constexpr std::int16_t kFaceNormalX = 0x40;
inline constexpr std::int16_t kFaceNormalY = 0x08;
inline constexpr std::int16_t kFaceNormalZ = 0x200;

// One unstructured face: the 36-byte record of the grid file; its six node numbers (0 ends the
// list) are the scene's FaceNodes of the same number.
struct TUSFace {
  std::int16_t Flags = 0;
  std::int16_t ObjID = 0;
  std::int32_t CellA = 0, CellB = 0;
};

// A face's centre (mean of its nodes, w 1) and unit normal.
struct TFaceGeom {
  scene::TAPoint4 Centre, Normal;
};

// A patch of the grid file as read. What the scene draws of it (its index box, shown flag, view
// code, cells and faces) is the SceneDoc patch of the same number.
struct TPatchRec {
  QString Name;
  std::int32_t PatchType = 0;
  std::int32_t IX1 = 0, IX2 = 0, IY1 = 0, IY2 = 0, IZ1 = 0, IZ2 = 0;
  std::int32_t ViewCode = 0;
  bool HasCellMask = false;
  bool MarkFaces = false;
  std::int16_t Uniform = 0;  // the uniform face-bit set of a patch without a mask
  // MarkPatchFaces: the face bits of the cells on i = IX2, i = IX1, j = IY2, j = IY1, k = IZ2,
  // k = IZ1 of a whole box, and whether the patch is its whole box.
  std::array<std::int32_t, 6> FaceCodes{};
  bool WholeBox = false;
  // Structured: a word per box cell (X fastest) when HasCellMask: face bits 1..0x20 and the
  // member bit cf::kObjCellBit.
  std::vector<std::int16_t> CellMask;
  // Unstructured.
  std::int32_t USKind = 0, USParam = 0, USCellCount = 0, USFaceCount = 0;
};

// A variable of the results files.
struct TPostSettings;

// The kind names of CellKind's codes 0..4.
inline constexpr const char* kCellKindNames[5] = {"???", "Block", "Flow", "Struct", "Porous"};

struct TVarRec {
  bool OnFaceX = false, OnFaceY = false, OnFaceZ = false;
  QString Name;
  std::int32_t Kind = 0;  // 1 flow cells, 2 structure cells, 3 both
  float MaxValue = 0, MinValue = 0;
  bool Tested = false;
};

// A vector of three variables (0: no component).
struct TVectorRec {
  std::int32_t CompX = 0, CompY = 0, CompZ = 0;
  QString Name;
  bool Available = false;
  float MaxLength = 0;
  bool Tested = false;
};

// A cell of an extreme of the field: its number and first indices.
struct TUSExtreme {
  std::int32_t Cell = 0, I = 0, J = 0, K = 0;
};

class TADoc : public scene::SceneDoc {
 public:
  // Create: an empty document (NX = NY = NZ = 1, no arrays, CurrentVar 1, DataMode 2).
  TADoc();
  // Destroy: the steps, masks and arrays go with the document.
  ~TADoc() override;
  TADoc(const TADoc&) = delete;
  TADoc& operator=(const TADoc&) = delete;

  // Opens the case of the grid file path (any extension names the case prefix): true when the
  // grid was read; the other files only add to the document. A false document is freed by the
  // caller.
  bool OpenCase(const QString& path, const TDocStatus& status = {});

  // ---- case identity
  std::string CaseDir;  // with its final delimiter
  std::string CaseName;
  QString Title;

  // ---- grid, both kinds
  std::int32_t GridVersion = 0;
  bool IsStructured = false;
  bool& IsUnstructured = Unstructured;
  bool& IsCylindrical = Cylindrical;
  bool GridLoaded = false;
  std::int32_t Dimensions = 3;
  float X0 = 0, LX = 0, Y0 = 0, LY = 0, Z0 = 0, LZ = 0;
  float XMax = 0, YMax = 0, ZMax = 0;
  int &IFirst = I1, &ILast = I2, &JFirst = J1, &JLast = J2, &KFirst = K1, &KLast = K2;
  std::vector<double>&XC = C[0], &YC = C[1], &ZC = C[2];
  float SceneBoxX = 0, SceneBoxY = 0, SceneBoxZ = 0, SceneShiftX = 0, SceneShiftY = 0;
  std::array<QString, 12> AxisNames;

  // ---- structured grid
  std::vector<double>&XF = F[0], &YF = F[1], &ZF = F[2];
  std::vector<float> DX, DY, DZ;
  std::vector<float> FX, FY, FZ;
  std::vector<std::int32_t>&CellFlowMat = FlowMaterial, &CellStructMat = SolidMaterial,
  &CellPorousModel = FSModel;

  // ---- unstructured grid
  std::int32_t MaxLevel = 0;
  std::vector<float> XLo, YLo, ZLo, XHi, YHi, ZHi;
  std::array<std::int32_t, 33> LevelSpanX{}, LevelSpanY{}, LevelSpanZ{};
  std::int32_t CellCount = 0;
  std::vector<TUSCell> Cells;
  std::vector<std::uint16_t>& BadCellFlags = CellFlags;
  std::int32_t FaceCount = 0;
  std::vector<TUSFace> Faces;
  std::vector<TFaceGeom> FaceGeom;
  std::int32_t NodeCount = 0;
  std::vector<std::array<float, 3>> Nodes;
  bool HasCBL = false;

  // ---- patches, materials, objects
  std::int32_t PatchCount = 0;
  std::vector<TPatchRec> PatchRecs;  // 1..PatchCount; the scene's are Patches[0..PatchCount-1]
  std::int32_t FlowMatCount = 0, StructMatCount = 0, PorousModelCount = 0;
  std::vector<QString> FlowMatNames, StructMatNames, PorousModelNames;  // entry 0 "???"
  std::int32_t ObjectCount = 0;

  // ---- variables and steps
  std::int32_t VarCount = 0, PhiCount = 0, UserFieldCount = 0;
  std::vector<TVarRec> Vars;
  std::int32_t VectorCount = 0;
  std::vector<TVectorRec> Vectors;
  std::int32_t UserVarCount = 0;
  std::vector<QString> UserVarNames;
  std::vector<float> UserVarValues;
  std::int32_t DevStateCount = 0;
  bool HasVelocity = false, HasTemperature = false, HasTurbulence = false;
  bool HasVectors = false;
  std::vector<TStepEntry> Steps;  // positions 0..StepCount-1 (step n is Steps[n - 1])
  std::int32_t StepCount = 0;
  bool HasResults = false;
  std::int32_t DataMode = 2;
  std::int32_t DataCount = 0;
  float FirstTime = 0, LastTime = 1;
  bool HasVofSurfaces = false;
  bool HasL2 = false, HasTracks = false;

  // ---- current field, slab, histories
  // Field, PosX/PosY/PosZ, the field index ranges and VecU/VecV/VecW are SceneDoc's.
  std::int32_t CurrentVar = 1;
  std::int32_t FieldKind = 0;
  bool StaggeredX = false, StaggeredY = false, StaggeredZ = false;
  float FieldMin = 0, FieldMax = 0;
  std::vector<float> LineBuf1, LineBuf2;
  std::vector<float> HistTime, HistValue;
  float HistMin = 0, HistMax = 1;

  // ---- the grid file (aDocGrid.cpp)
  bool ReadGrid(os::Unit& u, bool isbin, const TDocStatus& status);
  bool ReadStructuredGrid(os::Unit& u, bool isbin);
  bool ReadStructuredPatch(os::Unit& u, bool isbin, int n);
  bool ReadUnstructuredGrid(os::Unit& u, bool isbin, const TDocStatus& status);
  bool ReadUSPatch(os::Unit& u, bool isbin, int n);
  void CollectObjectCells(int n);
  void CollectObjectFaces(int n);
  void CollectBoxCells(int n);
  void CollectPlaneFaces(int n);
  // The cut-boundary-layer file beside the grid file (unstructured grids).
  void ReadCBLFile(const TDocStatus& status);

  // ---- the variables file and the steps (aDocSteps.cpp)
  bool ReadPhiFile(os::Unit& u);
  bool ReadResultFiles();
  void SortStepsByTime();

  // ---- the current field (aDocField.cpp)
  // CellIndex is SceneDoc's.
  // Saved variable var (1..VarCount) of step (1..StepCount) as the current field; true when it
  // was read whole. A step file that can no longer be opened or read (not a short one) sets
  // ReadFailed with its path: the operation that called shows ReadErrorBox once and ends.
  bool LoadField(int step, int var);
  void SetFieldAxes(bool stagX, bool stagY, bool stagZ);
  bool ReadStepVariable(int step, int V);
  bool ReadFailed = false;
  std::string ReadFailedPath;

  // ---- coordinates and picking (aDocCoords.cpp); the conversions are SceneDoc's
  // The scene box and the shift of a cylindrical grid's image (SceneDoc's centre x0, y0).
  void CalcSceneBox();
  float CartesianX(double a, double b) const;
  float CartesianY(double a, double b) const;
  // The cell along the axis whose interval holds the coordinate.
  int FindCellX(double x) const;
  int FindCellY(double y) const;
  int FindCellZ(double z) const;
  // The indices of the cell of the current slab that the ray origin + t dir meets; i, j, k
  // are written only when it meets the slab's plane.
  void PickSlabCell(const scene::TAPoint4& dir, const scene::TAPoint4& origin, int& i, int& j,
                    int& k) const;

  // ---- the geometry objects file (aDocGeometry.cpp)
  // The records of the open .kgeo file into GeoObjects; true when the header matched and
  // every record was read to the end of the file (else ObjectCount 0).
  bool ReadGeometry(os::Unit& u);

  // ---- slabs, slab tables and cell kinds (aDocSlab.cpp)
  void SetSlab(int axis, int index);
  // The current field over slab index of the axis into the grid (a TSlabTableModel).
  void FillSlabTable(QTableView& grid, int axis, int index, const TPostSettings& settings) const;
  int CellKind(int i, int j, int k) const;
  QStringList CellDescription(int i, int j, int k) const;
  // FaceCodes, WholeBox and the face bits of the mask of every patch, and the scene's patch
  // of each drawn by them.
  void MarkPatchFaces();

  // ---- slab node values (aDocNodes.cpp)
  void CalcSlabNodeValues(int Axis, int S) final;
  int SlabIndex(int Axis, int A, int B) const final;
  bool IsCellShown(int I, int J, int K) const final;
  bool IsVoidCell(int I, int J, int K) const;
  float CellValue(int I, int J, int K) const;

  // ---- cut-cell faces and cell sections (aDocSections.cpp)
  // The faces of cell k as node numbers: rows 0..5 the hexahedron's sides x low, x high, y low,
  // y high, z low, z high, row 6 the cut face, each in perimeter order (0 ends a row; an absent
  // face is all 0). Returns 7 when the cell has a cut face, 6 when not, 0 for no such cell.
  int CellFaces(int k, scene::TCellFaces& faces) const override;
  // The section of cell k with the plane at s across the axis (1..3): its vertices in
  // points[0..count-1], in mode 1 with the value of the current field as w, in mode 2 with the
  // vector at each vertex in vectors; the first 6 entries of both are cleared first (vectors may
  // be null outside mode 2). The count, 0 when the plane gives no closed polygon.
  int ObjectSlabSection(int k, double s, int axis, int mode, scene::TAPoint4* points,
                        scene::TAPoint4* vectors) const override;

  // ---- point values and line sampling (aDocProbe.cpp)
  // The value (WantValue: Result.x) or the vector (Result.x, y, z) of the current field at the
  // probe point (PX, PY, PZ) that lies in finest column (I, J, K) of an unstructured grid;
  // (0, 0, 0, 0) when none is found.
  void ValueAtPoint(scene::TAPoint4& Result, float PX, float PY, float PZ, int I, int J, int K,
                    bool WantValue) const;
  // The values along the grid line parallel to Axis (1..3) through (XC[I], YC[J], ZC[K]) of an
  // unstructured grid: one sample per crossed cell into LineBuf1 (coordinate) and LineBuf2
  // (value) from entry 1, ascending; their count (0: the buffers untouched). The buffers grow
  // when the line meets more cells than they hold.
  int SampleLine(int Axis, int I, int J, int K);
  // The same for both grid kinds; a structured grid gives the field's values along the line
  // with their positions, and 0 for an Axis other than 1..3.
  int GridLineValues(int Axis, int I, int J, int K);
  // Whether (XC[I], YC[J], ZC[K]) lies in the box of the cell, bounds included.
  bool InCellBox(int Cell, int I, int J, int K) const;
  // The same test on the two axes other than Axis only; true for an Axis outside 1..3.
  bool InCellColumn(int Cell, int Axis, int I, int J, int K) const;
  // (x, y, z) of node n; w the current field's value there when asked, else 0.
  scene::TAPoint4 NodePoint(int n, bool WithValue) const override;
  // (VecU, VecV, VecW) at the index, w 1 (a component the document lacks is 0).
  scene::TAPoint4 VectorAt(int Index) const;

  // ---- unstructured cell information and picking (aDocUSCells.cpp)
  // The description of the first cell that covers finest index (I, J, K); IdText its number,
  // or "0" with the one line "КО отсутствует!" when none does.
  QStringList CellInfoText(int I, int J, int K, QString& IdText) const;
  // The description of the cell by its box and centre; "КО отсутствует!" for a number outside
  // 1..CellCount.
  QStringList CellInfoById(int Cell) const;
  // The first indices of the cell; false (outputs untouched) for a number outside 1..CellCount.
  bool USCellIndices(int Cell, int& I, int& J, int& K) const;
  // Whether unstructured cell k has a material the current field is defined in.
  bool IsUSCellShown(int k) const final;
  // The extremes of the current field over the shown cells (a cell's node mean with node
  // values); 1e30, -1e30 and cell 0 when no cell is shown.
  void USFieldMinMax(float& MinValue, float& MaxValue, TUSExtreme& MinCell,
                     TUSExtreme& MaxCell) const;
  // The cell of the current slab that the ray Origin + t Dir picks; 0 when none.
  int PickUSCell(const scene::TAPoint4& Dir, const scene::TAPoint4& Origin) const;

 private:
  // The point where the ray meets the current slab's plane, in grid coordinates clamped to the
  // domain; false when it meets none (a parallel ray, a radial slab of a cylindrical grid).
  bool SlabRayPoint(const scene::TAPoint4& dir, const scene::TAPoint4& origin,
                    std::array<double, 3>& P) const;
  // Whether (XC[I], YC[J], ZC[K]) lies in the box of the cell on the axes but skip (1..3; 0 all).
  bool InBoxOn(int Cell, int skip, int I, int J, int K) const;
  // The material lines of unstructured cell m by its kind.
  void USMaterialLines(int m, QStringList& lines) const;
  bool OpenCaseFiles(const QString& path, const TDocStatus& status);
  std::string gridFile_;  // the grid file being read, for its read-error box
  // The bytes after the unit's position in the grid file (0 when unknown).
  std::int64_t GridBytesLeft(os::Unit& u) const;
  bool ReadUSCellRecords(cf::KgrUsRecords& r);
  // The patch count (each record at least recordBytes) and the patch tables sized by it.
  bool ReadPatchCount(os::Unit& u, bool isbin, std::int64_t recordBytes);
  // The fields of patch n both grid kinds read, into its record and its scene patch.
  TPatchRec& TakePatchRecord(const cf::GridObject& o, int n);
  bool ReadUSFaces(os::Unit& u, bool isbin);
  void CalcFaceGeom();
  void SetLevelSpans(bool flatZ);
  enum class BlockRead { Whole, Short, Failed };
  BlockRead ReadVariableBlock(int step, int var, std::int64_t count);
};

// The read-error box: "Ошибка чтения файла", a line break and the path.
void ReadErrorBox(const std::string& path);
// The error box of a document reader (OK button).
void DocError(const QString& text);
// The warning box of a document reader (OK button).
void DocWarning(const QString& text);
// The existing case file of a name by the open rule (as given, its last component lower-cased,
// a case-blind match in its folder); empty when there is none.
std::string FindCaseFile(const std::string& name);
// A name of a case file: UTF-8 when valid, else CP1251 converted; without the characters below
// code 33 at its end.
QString CaseText(std::string_view bytes);

}  // namespace fieldscope
