// One patch statement of [Patches]: a named region of the case (a domain side, a box, a 2-D
// contour extruded along an axis, a 3-D surface fitted into a box, or a rotated box) with its
// type, material and refinement level, and the geometry the case scene draws from it: the
// faces of the box, the point, the contour of a .2gr file or the triangles of a TRI or STL file
// fitted into the box.
//
// Statements are read in casewright's form (Patch("wall",BlockWall,0,0,0,1,2,3)) and in the
// numbered form of hand-written K-files (Wall = PATCH(Wall, 1, 0, 0, 0, 1, 2, 3)): types,
// sides, directions and axes by identifier or code; they are written in casewright's form.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/scene/aTypes.h"

namespace cw {

// The rename notification of a material name edited by the user (old name, new name).
using TMaterialRenamed =
    std::function<void(const std::string& oldName, const std::string& newName)>;

// The items of TPatch.Kind and PatchType (their indexes).
enum class PatchKind : int { DPatch = 0, Patch = 1, Patch2D = 2, Patch3D = 3, RotPatch = 4 };
enum class PatchTypeItem : int {
  BlockWall = 0,
  Block = 1,
  BSWall = 2,
  BS = 3,
  Flow = 4,
  Struct = 5,
  Porous = 6,
  Point = 7,
  Volume = 8,
  Surface = 9
};

// What GeoForm says the derived geometry is.
inline constexpr std::uint8_t kGeoNone = 0;       // a point or nothing
inline constexpr std::uint8_t kGeoFaces = 1;      // Faces
inline constexpr std::uint8_t kGeoContour = 2;    // the contour of a .2gr file
inline constexpr std::uint8_t kGeoTriangles = 3;  // the triangles of a TRI or STL file

// The failure texts of a patch statement.
inline constexpr char kPatchCountError[] = "Неверное число параметров патча.";
inline constexpr char kPatch2GRError[] = "Ошибка при обработке 2GR-файла.";
inline constexpr char kPatchSurfaceError[] = "Ошибка при обработке STL/TRI-файла.";

// The text of a patch type in the main window's list ("Не определен" for another index).
const char* PatchTypeText(int typeIndex);

class TPatch {
 public:
  // A patch of the defaults; the geometry files are looked for in the state's ProjectDir and
  // in installDir's geoobj folder (installDir ends with its delimiter).
  TPatch(ModelState& state, TAMacros& macros, std::string installDir, TMaterialRenamed renamed);
  TPatch(const TPatch&) = delete;
  TPatch& operator=(const TPatch&) = delete;

  TAMacros* Macros;     // not owned
  std::string GeoName;  // the geometry file as stored: without extension, relative to a folder
  std::uint8_t GeoForm = kGeoNone;
  bool Checked = false;
  TAVSelect Kind;
  TAVChar Name;
  TAVSelect PatchType;
  TAVSelect Side;
  TAVSelect SurfSide;
  TAVReal X, Y, Z, DX, DY, DZ;
  TAVSelect Direction;
  TAVChar Material;
  TAVChar PorousZone;
  TAVSelect Axis;
  TAVInt Angle;
  TAVInt Level;
  std::int32_t ViewCode = 0;

  // The derived geometry.
  scene::TAPoint4 Point{0, 0, 0, 1};
  std::array<float, 9> Rotation{};  // rows e, columns i: Rotation[3 e + i]
  std::int32_t FaceCount = 0;
  scene::TCubes Faces;
  scene::TAPoint4 GeoMin, GeoMax;  // the extents of the contour or surface last read
  scene::TAPoint4 GeoSize;         // the extents the mappings use
  float PlaneCoord = 0;            // the coordinate of a contour's plane
  float TopCoord = 0;              // the far end of its extrusion; -1 for a flat contour
  std::int32_t ContourCount = 0;
  std::vector<float> ContourX, ContourY;  // ContourCount entries each
  std::int32_t TriangleCount = 0;
  scene::TTriangles Triangles;  // TriangleCount entries
  // The kind (2 contour, 3 surface) GeoName was last read as with success; 0 for none.
  int GeoReadKind = 0;

  PatchKind GetKind() const { return static_cast<PatchKind>(Kind.GetIndex()); }
  PatchTypeItem GetType() const { return static_cast<PatchTypeItem>(PatchType.GetIndex()); }

  // Reads the current statement of the file (its qualifier one of the patch kinds). A failure
  // is shown in one box, "Патч=" with the name and the failure texts; the members read stay.
  // False when the statement failed.
  bool Read(TAFile& file);
  // Appends the statement in casewright's form, wrapped at 80.
  void WriteTo(std::vector<std::string>& list) const;
  // The drawing class of the kind, type and level: stored in ViewCode and returned.
  int CalcViewCode();
  void SetChecked(bool flag) { Checked = flag; }
  // The values, the loaded file (its name and extents too) and the derived geometry of the
  // source; not checked.
  void Assign(const TPatch& source);

  // Recomputes the derived geometry from the current values, then the view code.
  void UpdateGeometry();
  // Stores the geometry file's name and reads it (kind 2 a .2gr contour, 3 a TRI or STL
  // surface); the name read before with success as this kind is not read again. False when
  // the file is not found or cannot be read.
  bool SetGeoFile(const std::string& name, int kind);
  // The name to store for an existing file chosen by the user: its path after the project
  // folder or the install folder's geoobj folder, without its extension, letter case kept;
  // "" for a missing file or one outside both folders (the readers would not find it).
  std::string MakeGeoName(const std::string& path) const;
  // A contour point (u, v) in the box's plane across Direction ("*": p, q untouched).
  void MapContourPoint(float u, float v, float& p, float& q) const;
  // A surface vertex in the box (w 0).
  scene::TAPoint4 MapSurfacePoint(const scene::TAPoint4& point) const;

  // The parts of UpdateGeometry and SetGeoFile.
  void BoxGeometry();
  void BuildBoxFaces(float x, float y, float z, float dx, float dy, float dz);
  void DomainFaceGeometry();
  void RotatedGeometry();
  void CalcRotation();
  void ContourGeometry();
  void SurfaceGeometry();
  bool Load2GR();
  bool LoadSurface();
  bool LoadTRI(const std::string& path);
  bool LoadSTL(const std::string& path);

 private:
  // The geometry file of GeoName with the extension in the project folder, then in geoobj
  // (the open rule in each); "" when there is none.
  std::string FindGeoFile(const std::string& folder, const char* ext) const;
  std::string GeoFolder() const;  // <install folder>geoobj<delimiter>
  // Reads the box values 3..8 and, by type and kind, the values after them; the failure
  // texts are added to errors.
  void ReadValues(TAFile& file, std::vector<std::string>& errors);

  ModelState* State;
  std::string InstallDir;
};

}  // namespace cw
