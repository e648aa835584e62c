// The grid objects of a grid: named sets of cells (volume and point objects) or of cell faces
// (boundary, interface and surface objects) that the solver uses for boundary conditions,
// sources, fluxes and reports. casebuild builds them and writes them into the grid file; the
// programs that read the grid file read them back into the same record.
//
// On the structured grid an object keeps an index box of cells and one flag word per cell of
// the box (or, when every word is the same, that one word in Uniform). A word holds one bit
// per face of the cell that belongs to the object and a bit for the cell itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {

// Kinds of a grid object.
inline constexpr std::int32_t kObjVolume = 1;   // cells
inline constexpr std::int32_t kObjSurface = 2;  // one-sided faces (also SI_, SO_)
inline constexpr std::int32_t kObjPoint = 3;    // one cell
inline constexpr std::int32_t kObjBS = 4;       // boundary faces
inline constexpr std::int32_t kObjFSFace = 5;   // flow-structure faces, seen from the flow
inline constexpr std::int32_t kObjSFFace = 6;   // the same, seen from the structure
inline constexpr std::int32_t kObjSSFace = 7;   // faces between structure materials

// Directions of the faces of a cell, and the bit of each in a flag word (1 << direction).
inline constexpr int kFaceW = 0;  // x-
inline constexpr int kFaceE = 1;  // x+
inline constexpr int kFaceS = 2;  // y-
inline constexpr int kFaceN = 3;  // y+
inline constexpr int kFaceL = 4;  // z-
inline constexpr int kFaceH = 5;  // z+
constexpr std::int16_t objFaceBit(int direction) {
  return static_cast<std::int16_t>(1 << direction);
}
inline constexpr std::int16_t kObjFaceBits = 63;  // the six face bits
inline constexpr std::int16_t kObjCellBit = 128;  // the cell belongs to a volume or point object

// One grid object. Index boxes are inclusive; an empty range has its last index below its
// first.
struct GridObject {
  std::string Name;           // 16 bytes at most
  std::int32_t IsStruct = 0;  // a volume object of a structure material
  std::int32_t IsActive = 1;  // 0: no cell left; the object is not written
  std::int32_t Kind = 0;
  std::int32_t ixF = 0, ixL = 0, iyF = 0, iyL = 0, izF = 0, izL = 0;
  bool IsWall = false;
  bool IsMapCV = true;  // a flag word per cell; when false every cell has the word Uniform
  bool IsVolume = false;
  std::int32_t TypeCode = 0, MatF = 0, MatS = 0, Model = 0;
  float VolTrue = 0, VolGrid = 0, AreaTrue = 0, AreaGrid = 0;
  std::int16_t Uniform = 0;
  std::vector<std::int16_t> Flags;  // over ixF:ixL x iyF:iyL x izF:izL, ix fastest
  // set only on the unstructured grid
  std::int32_t USType = 0, ObjID = 0, NoCells = 0, NoFaces = 0;

  // Number of cells of the box.
  std::size_t boxcells() const { return extent(ixF, ixL) * extent(iyF, iyL) * extent(izF, izL); }
  // True when the cell lies in the box.
  bool holds(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return ixF <= ix && ix <= ixL && iyF <= iy && iy <= iyL && izF <= iz && iz <= izL;
  }
  // The flag word of cell (ix, iy, iz) of the box (IsMapCV).
  std::int16_t& flag(std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    return Flags[flagindex(ix, iy, iz)];
  }
  std::int16_t flag(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return Flags[flagindex(ix, iy, iz)];
  }
  // The position of the flag word of cell (ix, iy, iz) in Flags.
  std::size_t flagindex(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return static_cast<std::size_t>(ix - ixF) +
           extent(ixF, ixL) * (static_cast<std::size_t>(iy - iyF) +
                               extent(iyF, iyL) * static_cast<std::size_t>(iz - izF));
  }
  // The word of the cell, whether the object keeps one per cell or one for all.
  std::int16_t word(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return IsMapCV ? flag(ix, iy, iz) : Uniform;
  }

 private:
  static std::size_t extent(std::int32_t f, std::int32_t l) {
    return l >= f ? static_cast<std::size_t>(std::int64_t{l} - f + 1) : 0;
  }
};

}  // namespace cf
