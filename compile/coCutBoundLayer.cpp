#include "compile/coCutBoundLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "compile/coSpeDat.h"
#include "ftools/atFile.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68;
constexpr int kMsgNotFound = 172;  // ends in the opening quote of the name that follows
constexpr int kMsgUnsuitable = 173;
constexpr int kMsgLayersDoNotFit = 151;
constexpr int kMsgLayerSizes = 165;
constexpr int kMsgStage = 176;
constexpr int kMsgLayerCount = 197;
constexpr int kMsgTurnsBack = 198;
constexpr int kMsgNoDirection = 199;

// Below this |n_i + n_p| the vertex between two segments would move more than 100 hLayers.
constexpr double kTurnBack = 0.02;
// A unit edge vector whose Z part is below this in size is horizontal.
constexpr float kHorizontal = 1.0e-5f;

std::string num(std::int64_t v) {
  return ft::trimr(ft::inttostr(static_cast<std::int32_t>(v)));
}

std::string real(float v) {
  return ft::trimr(ft::realtostr(v));
}

// "<text> "<name>"" with text 172, whose opening quote is its own.
std::string notfound(const CoDiag& d, std::string_view name) {
  return coMsg(d, kMsgNotFound) + ft::trimr(name) + "\"";
}

// The list of n entries, or message 68 and the label when it cannot be had.
template <class T>
void allocate(CoDiag& d, std::vector<T>& v, std::int64_t n, std::string_view label) {
  try {
    v.assign(static_cast<std::size_t>(n), T{});
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + std::string(label));
  }
}
template <class T>
void allocate(CoDiag& d, CoCBLTable<T>& t, std::int32_t rows, std::int32_t cols,
              std::string_view label) {
  try {
    t.allocate(rows, cols);
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + std::string(label));
  }
}

// ---- stage 1 ------------------------------------------------------------------------------

// The record of a requested patch from its keys.
CoCBLPatch readpatch(CoCBLWork& w, const std::string& name, std::int32_t iPatch) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  const auto key = [&name](std::string_view stem) { return std::string(stem) + name; };
  const auto missing = [&](std::string_view text) {
    coReportError(d, std::string(text) + coQuoted(name));
  };
  CoCBLPatch r;
  r.Name = name;
  r.iPatch = iPatch;
  const CoPatchType type = w.p.table[static_cast<std::size_t>(iPatch - 1)].Type;
  r.IsFlowSide = type == CoPatchType::BlockWall || type == CoPatchType::Block;
  if (!coGetRealSpeDat(w.spe, key("CBLsize."), r.hLayers, os))
    missing("Не задана высота CBL ячеек для патча");
  if (!coGetIntSpeDat(w.spe, key("CBLNoSubCell."), r.NoSubCell, os))
    missing("Не задано число базовых CBL ячеек для патча");
  // the fractions of fewer than one layer would divide by zero
  if (r.NoSubCell < 1) coReportError(d, coMsg(d, kMsgLayerCount) + coQuoted(name));
  if (!coGetRealSpeDat(w.spe, key("CBLqMesh."), r.QMsubCell, os)) r.QMsubCell = 1.0f;
  // the layers' heights from these: a ratio of -1 or a height of 0 gave NaN areas and volumes
  const auto positive = [&](float v) {
    if (!(std::isfinite(v) && v > 0)) coReportError(d, coMsg(d, kMsgLayerSizes) + coQuoted(name));
  };
  positive(r.hLayers);
  positive(r.QMsubCell);
  if (coGetRealSpeDat(w.spe, key("CBLRadiusPIPE."), r.RadiusPIPE, os)) {
    r.IsPipe = 1;
    std::array<float, 3>& c = r.CenterPIPE;
    if (!coGetVecSpeDat(w.spe, key("CBLCenterPIPE."), c[0], c[1], c[2], os))
      missing("Не задан центр трубы для CBL патча");
    std::string wall;
    if (coGetCharSpeDat(w.spe, key("CBLStructPatch."), wall, kPatchNameLen, os)) {
      const int k = coFindPatch(w.p, wall, os);
      if (k == 0) coReportError(d, "CBLStructPatch: " + notfound(d, wall));
      const CoPatch& s = w.p.table[static_cast<std::size_t>(k - 1)];
      if (s.Type != CoPatchType::Struct || s.MatS == 0)
        coReportError(d, "CBLStructPatch: " + coMsg(d, kMsgUnsuitable) + coQuoted(wall));
      r.StructPatch = wall;
      r.iStructPatch = k;
      r.StructMedium = cousEncodeMedium(0, s.MatS, 0);
      if (!coGetRealSpeDat(w.spe, key("CBLHwall."), r.hWallSize, os))
        missing("Не задана ширина стенки CBL патча");
      if (!coGetIntSpeDat(w.spe, key("CBLNoWallCell."), r.NoWallCell, os))
        missing("Не задано число ячеек в стенке для CBL патча");
      if (r.NoWallCell < 1) coReportError(d, coMsg(d, kMsgLayerCount) + coQuoted(name));
      if (!coGetRealSpeDat(w.spe, key("CBLqWall."), r.QMWallCell, os)) r.QMWallCell = 1.0f;
      positive(r.hWallSize);
      positive(r.QMWallCell);
      r.IsStructWall = 1;
    }
  } else {
    r.RadiusPIPE = -1.0f;
  }
  const std::int64_t n = std::int64_t{r.NoSubCell} + r.NoWallCell;
  if (n > INT32_MAX) coReportError(d, coMsg(d, kMsgNoMemory) + " HFSubCell/HwallCell");
  r.NoLayerCells = static_cast<std::int32_t>(n);
  allocate(d, r.HFSubCell, n, " HFSubCell/HwallCell");
  allocate(d, r.HwallCell, n, " HFSubCell/HwallCell");
  SetLayerFractions(r.HFSubCell, r.NoSubCell, r.QMsubCell);
  if (r.IsStructWall == 1) SetLayerFractions(r.HwallCell, r.NoWallCell, r.QMWallCell);
  return r;
}

// Stage 1: the table of the CBLpatch items and the moved contours.
void readmodel(CoCBLWork& w) {
  CoCBL& c = w.cbl;
  c = CoCBL{};
  const CousBaseGrid& g = w.g;
  if (g.NFX == 1 || g.NFY == 1 || (g.NFZ >= 2 && !w.keys.IsNoRefZ)) return;
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  const cf::SpeItems<std::string>& items = w.spe.c;
  std::vector<std::size_t> requested;
  for (std::size_t i = 0; i < items.names.size(); ++i)
    if (ft::comparestr(items.names[i], "CBLpatch", os)) requested.push_back(i);
  // both scans check every item, so that their warnings come twice
  std::int32_t n = 0;
  for (const std::size_t i : requested) {
    std::string name = coCut(items.values[i], kPatchNameLen);
    if (coReadCBLModel(d, w.p, name) != 0) ++n;
  }
  if (n == 0) return;
  c.CBLpatch.reserve(static_cast<std::size_t>(n));
  for (const std::size_t i : requested) {
    std::string name = coCut(items.values[i], kPatchNameLen);
    const std::int32_t k = coReadCBLModel(d, w.p, name);
    if (k != 0) c.CBLpatch.push_back(readpatch(w, name, k));
  }
  c.NoCBLpatch = n;
  for (std::size_t a = 0; a < c.CBLpatch.size(); ++a)
    for (std::size_t b = 0; b < c.CBLpatch.size(); ++b)
      if (a != b && ft::comparestr(c.CBLpatch[a].Name, c.CBLpatch[b].Name, os))
        coReportError(d, "CBL: дублирование патча" + coQuoted(c.CBLpatch[a].Name));
  for (const CoCBLPatch& r : c.CBLpatch)
    OffsetContourCBL(d, w.p, r.iPatch, r.IsFlowSide, r.hLayers);
  bool nocreate = false;
  if (coGetLogSpeDat(w.spe, "CBL.NoCreateCBLCell", nocreate, os) && nocreate) c = CoCBL{};
}

// ---- stage 2 ------------------------------------------------------------------------------

// The larger cell of a face: the cell of a boundary face.
std::int32_t facecell(const UNFace& u) {
  return std::max(u.Cell1, u.Cell2);
}

std::int32_t levelof(const CousGrid& grid, std::int32_t cell) {
  return cell == 0 ? 0 : grid.cell(cell).IZ;
}

// A face of the patch's wall, which the layers grow on. The patch's faces on the low or high
// Z side of their cells (a Flow patch's ends in a Block domain) close it along Z: the layers
// take them over as they take the other faces across the levels.
bool iswallface(const UNFace& u, std::int32_t iPatch) {
  return u.ObjFace == iPatch && (u.FaceFlags & (kFaceSideL | kFaceSideH)) == 0;
}

// The side (1-6, W E S N L H) of its cell that a face is on; 0 for a face on none.
std::int32_t faceside(const UNFace& u) {
  static constexpr std::uint16_t kSide[] = {kFaceSideW, kFaceSideE, kFaceSideS,
                                            kFaceSideN, kFaceSideL, kFaceSideH};
  for (std::int32_t s = 1; s <= 6; ++s)
    if ((u.FaceFlags & kSide[s - 1]) != 0) return s;
  return 0;
}

// The order of the faces of a level: by column, the faces of one cell by their side, so that
// a position holds the same face on every level.
std::pair<std::int64_t, std::int32_t> sortkey(const CoCBLWork& w, std::int32_t k, std::int32_t iz) {
  const CoCBL& c = w.cbl;
  const CoCBLPatch& r = c.CBLpatch.at(static_cast<std::size_t>(c.curCBL - 1));
  const std::int32_t j = k == 0 ? c.PFaceHeld : r.PFaceByZID(k, iz);
  return {ColumnKeyXY(w, k, iz), r.pface(j).iSide};
}

std::string coords(const ft::Vec3& p) {
  return real(p[0]) + " , " + real(p[1]) + " , " + real(p[2]);
}

// The open ends of the edges of level iz: the missing face becomes minus the boundary face
// that gives the layers their direction there.
void closeopenends(CoCBLWork& w, CoCBLPatch& r, std::int32_t iz) {
  const std::int32_t n = r.NoCBLedgeZ[static_cast<std::size_t>(iz - 1)];
  for (std::int32_t k = 1; k <= n; ++k) {
    CoCBLEdgeZ& e = r.CBLedgeZ(k, iz);
    std::int32_t* open = e.iFacePOS == 0 ? &e.iFacePOS : e.iFaceNEG == 0 ? &e.iFaceNEG : nullptr;
    if (open == nullptr) continue;
    const std::int32_t other = e.iFacePOS == 0 ? e.iFaceNEG : e.iFacePOS;
    const std::int32_t end = FindEndFace(w.grid, facecell(w.grid.face(other)), r.iPatch);
    if (end == 0) coReportError(w.d, coMsg(w.d, kMsgNoDirection) + coQuoted(r.Name));
    *open = -end;
  }
}

// Appends the made entities to the grid array (its first n entries kept), or message 68 with
// the label.
template <class T>
void append(CoDiag& d, std::vector<T>& grid, std::int32_t n, const std::vector<T>& made,
            std::string_view label) {
  try {
    grid.resize(static_cast<std::size_t>(n));
    grid.insert(grid.end(), made.begin(), made.end());
  } catch (const std::exception&) {  // bad_alloc, length_error
    coReportError(d, coMsg(d, kMsgNoMemory) + std::string(label));
  }
}

// The grid store with the layers appended (step 6 of stage 2): cells, faces, nodes and their
// counts, the length of the cells' node lists (a count and eight nodes per layer cell).
void growgrid(CoCBLWork& w) {
  CoDiag& d = w.d;
  CoCBL& c = w.cbl;
  CousGrid& g = w.grid;
  for (const auto& [now, made, label] : {std::tuple{g.NoCells, c.CellsMade, " UnCells_new"},
                                         std::tuple{g.NoFaces, c.FacesMade, " UnFaces_new"},
                                         std::tuple{g.NoNodes, c.NodesMade, " UnNodes_new"}})
    if (std::int64_t{now} + made > INT32_MAX) coReportError(d, coMsg(d, kMsgNoMemory) + label);
  append(d, g.UNCells, g.NoCells, c.CBLCells, " UnCells_new");
  append(d, g.UNFaces, g.NoFaces, c.CBLfaces, " UnFaces_new");
  append(d, g.UNNodes, g.NoNodes, c.CBLnodes, " UnNodes_new");
  g.NoCells += c.CellsMade;
  g.NoFaces += c.FacesMade;
  g.NoIFaces += c.InnerFacesMade;
  g.NoBFaces += c.BoundFacesMade;
  g.NoFSFaces += c.FSFacesMade;
  g.NoNodes += c.NodesMade;
  g.NoVTKCells += c.CellsMade;
  g.CellListSize += 9 * c.CellsMade;
  g.NoCellNodeEntries += 8 * std::int64_t{c.CellsMade};
  std::vector<UNCell>().swap(c.CBLCells);
  std::vector<UNFace>().swap(c.CBLfaces);
  std::vector<ft::Vec3>().swap(c.CBLnodes);
  // the flags of every cell anew
  coAllocate(d, g.FlagCells, g.NoCells, " FlagCells");
}

// Stage 2: the layers of every patch, appended to the grid store, and their listing.
void buildlayers(CoCBLWork& w) {
  CoCBL& c = w.cbl;
  if (c.NoCBLpatch == 0) return;
  CoDiag& d = w.d;
  c.NoNewNodes = c.NoNewFaces = c.NoNewCells = 0;
  coReportStage(d, coMsg(d, kMsgStage), CoStageLine::Start);
  for (std::int32_t i = 1; i <= c.NoCBLpatch; ++i) coSortCBLFaces(w, i);
  try {
    c.CBLnodes.reserve(static_cast<std::size_t>(c.NoNewNodes));
    c.CBLfaces.reserve(static_cast<std::size_t>(c.NoNewFaces));
    c.CBLCells.reserve(static_cast<std::size_t>(c.NoNewCells));
  } catch (const std::exception&) {  // bad_alloc, length_error
    coReportError(d, coMsg(d, kMsgNoMemory) + " CBLCells");
  }
  c.NodesMade = c.FacesMade = c.CellsMade = 0;
  c.InnerFacesMade = c.BoundFacesMade = c.FSFacesMade = 0;
  c.NoCBLLayers = 0;
  for (std::int32_t i = 1; i <= c.NoCBLpatch; ++i) {
    c.curCBL = i;
    const CoCBLPatch& r = c.cur();
    CreateNodesCBL(w);
    CreateCellsCBL(w);
    const std::int64_t columns =
        std::int64_t{c.NoCBLLayers} + std::int64_t{r.NoFacesOneZ} * r.NoLayerCells;
    if (columns > INT32_MAX) coReportError(d, coMsg(d, kMsgNoMemory) + " CBLCells");
    c.NoCBLLayers = static_cast<std::int32_t>(columns);
    CreateFacesSide(w);
    CreateFacesWall(w);
    if (w.g.NFZ >= 2) CreateFacesZ(w);
  }
  growgrid(w);
  const CousGrid& g = w.grid;
  coPrintTitle(d, "After Cut Boundary Layers");
  coPrintItem(d, "NoNodes", std::to_string(g.NoNodes));
  coPrintItem(d, "NoFaces", std::to_string(g.NoFaces));
  coPrintItem(d, "NoCells", std::to_string(g.NoCells));
  for (const CoCBLPatch& r : c.CBLpatch) coListCBLPatch(d, r);
  coPrintLine(d, "");
  coPrintLine(d, " " + std::string(67, '-'));
  coReportStage(d, coMsg(d, kMsgStage), CoStageLine::End);
}

}  // namespace

void coCutBoundLayers(CoCBLWork& w, int code) {
  // a table index outside the layers' tables: geometry the layers cannot follow, named by its
  // patch (it escaped as an internal error)
  try {
    switch (code) {
      case 1:
        readmodel(w);
        break;
      case 2:
        buildlayers(w);
        break;
      case 3:
        // a compile without layers leaves no file of an earlier one
        if (w.cbl.NoCBLpatch != 0)
          coWriteCBL(w);
        else
          coDropOutput(w.d, w.prefix + ".kcbl");
        break;
      case 4:
        if (w.cbl.NoCBLpatch != 0) w.cbl = CoCBL{};
        break;
      default:
        break;
    }
  } catch (const std::out_of_range&) {
    const std::string name =
        w.cbl.curCBL >= 1 && w.cbl.curCBL <= static_cast<std::int32_t>(w.cbl.CBLpatch.size())
            ? w.cbl.cur().Name
            : std::string("?");
    coReportError(w.d, coMsg(w.d, kMsgLayersDoNotFit) + coQuoted(name));
  }
}

std::int32_t coReadCBLModel(CoDiag& d, const CoPatches& p, std::string& name) {
  const ft::OsRule os = d.tools.os;
  if (name.size() >= 3 && ft::comparestr(std::string_view(name).substr(0, 3), "BS_", os))
    name = coCut(std::string_view(name).substr(3), kPatchNameLen);
  const int k = coFindPatch(p, name, os);
  if (k != 0) {
    const CoPatch& r = p.table[static_cast<std::size_t>(k - 1)];
    const CoPatchType t = r.Type;
    if ((t == CoPatchType::BlockWall || t == CoPatchType::Block || t == CoPatchType::Struct ||
         t == CoPatchType::Flow) &&
        r.Shape == CoPatchShape::Body2D && r.Axis == 3)
      return k;
  }
  coReportError(
      d, "CBL model: " + (k == 0 ? notfound(d, name) : coMsg(d, kMsgUnsuitable) + coQuoted(name)),
      CoSeverity::Warning);
  return 0;
}

void SetLayerFractions(std::span<float> list, std::int32_t n, float q) {
  std::fill(list.begin(), list.end(), 0.0f);
  if (n < 1) return;
  // the sum of the series and the step in double, so that the last fraction comes to 1
  double s = 0, qk = 1;
  for (std::int32_t i = 0; i < n; ++i) {
    s += qk;
    qk *= q;
  }
  const double h = 1.0 / s;
  list[0] = static_cast<float>(h);
  qk = 1;
  for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i) {
    qk *= q;
    list[i] = static_cast<float>(list[i - 1] + h * qk);
  }
}

void OffsetContourCBL(CoDiag& d, CoPatches& p, std::int32_t iPatch, bool IsFlowSide,
                      float hLayers) {
  CoPatch& r = p.table.at(static_cast<std::size_t>(iPatch - 1));
  std::vector<CoSegment>& s = r.Segments;
  const std::size_t n = s.size();
  // Twice the enclosed area, negative when the contour turns clockwise: its normals (to the
  // right of the walk) then point inward, and the move turns round with them.
  const double area = coTwiceSignedArea(n, [&s](std::size_t i) {
    return std::pair{s[i].sa, s[i].ta};
  });
  const double side = (IsFlowSide ? 1.0 : -1.0) * (area < 0 ? -1.0 : 1.0);
  // The nearest segment with a direction from segment i on, forward or backward: a segment of
  // length 0 (a repeated point) has none and lends none to its ends.
  const auto directed = [&](std::size_t i, bool forward) -> const CoSegment* {
    for (std::size_t k = 0; k < n; ++k) {
      const CoSegment& g = s[forward ? (i + k) % n : (i + n - k) % n];
      if (g.ns != 0 || g.nt != 0) return &g;
    }
    return nullptr;
  };
  std::vector<std::pair<double, double>> start(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CoSegment* ni = directed(i, true);
    const CoSegment* np = directed((i + n - 1) % n, false);
    double as = 0, at = 0;
    if (ni != nullptr) {
      as = ni->ns + np->ns;
      at = ni->nt + np->nt;
    }
    const double len = std::hypot(as, at);
    if (len < kTurnBack)
      coReportError(d, coMsg(d, kMsgTurnsBack) + coQuoted(r.Name) + " " +
                           real(static_cast<float>(s[i].sa)) + " , " +
                           real(static_cast<float>(s[i].ta)));
    as *= side / len;
    at *= side / len;
    const float dist = static_cast<float>(hLayers / std::abs(as * np->ns + at * np->nt));
    start[i] = {s[i].sa + dist * as, s[i].ta + dist * at};
  }
  for (std::size_t i = 0; i < n; ++i) {
    CoSegment& g = s[i];
    std::tie(g.sa, g.ta) = start[i];
    std::tie(g.sb, g.tb) = start[(i + 1) % n];
    coSegmentShape(g);
  }
  float xmin = 1.0e20f, ymin = 1.0e20f, xmax = -1.0e20f, ymax = -1.0e20f;
  for (const CoSegment& g : s) {
    xmin = std::min(xmin, static_cast<float>(g.smin));
    ymin = std::min(ymin, static_cast<float>(g.tmin));
    xmax = std::max(xmax, static_cast<float>(g.smax));
    ymax = std::max(ymax, static_cast<float>(g.tmax));
  }
  r.XF = xmin;
  r.YF = ymin;
  r.XL = xmax;
  r.YL = ymax;
}

void coSortCBLFaces(CoCBLWork& w, std::int32_t i) {
  CoDiag& d = w.d;
  CoCBL& c = w.cbl;
  c.curCBL = i;
  CoCBLPatch& r = c.cur();
  const CousGrid& grid = w.grid;
  const std::int32_t NFZ = w.g.NFZ;
  const std::string head = "CBL:: patch=" + ft::trimr(r.Name);
  const auto ofpatch = [&](const UNFace& u) { return iswallface(u, r.iPatch); };
  const auto faces = std::span(grid.UNFaces).first(static_cast<std::size_t>(grid.NoFaces));
  r.NoPFaces = static_cast<std::int32_t>(std::count_if(faces.begin(), faces.end(), ofpatch));
  if (r.NoPFaces == 0) coReportError(d, head + " : Нет граней патча !");
  if (r.NoPFaces % NFZ != 0) coReportError(d, head + " : mod(NoFaces,NFZ) /= 0");
  r.NoFacesOneZ = r.NoPFaces / NFZ;
  // The faces of every level are counted before any is stored: a level with more faces than
  // it has positions stops here, with its whole count.
  std::vector<std::int32_t> count(static_cast<std::size_t>(NFZ), 0);
  for (const UNFace& u : faces)
    if (ofpatch(u)) ++count.at(static_cast<std::size_t>(levelof(grid, facecell(u)) - 1));
  for (std::int32_t iz = 1; iz <= NFZ; ++iz) {
    const std::int32_t k = count[static_cast<std::size_t>(iz - 1)];
    if (k != r.NoFacesOneZ)
      coReportError(d, head + " iz/NoFaces/NoFacesOneZ , iz= " + num(iz) + ", " + num(k) + ", " +
                           num(r.NoFacesOneZ));
  }
  // The layers fill the gap between a patch face and the wall: a face with cells on both
  // sides (a Struct or Flow patch inside another medium) has none.
  for (const UNFace& u : faces)
    if (ofpatch(u) && u.Cell1 != 0 && u.Cell2 != 0)
      coReportError(d, head + " : " + coMsg(d, kMsgUnsuitable) + " " + std::to_string(facecell(u)));
  allocate(d, r.PFaces, r.NoPFaces, " CBLfaces");
  allocate(d, r.PFaceByZID, r.NoFacesOneZ, NFZ, " CBLfaces");
  allocate(d, r.NoCBLedgeZ, NFZ, " CBLfaces");
  std::int32_t t = 0;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    const UNFace& u = grid.face(f);
    if (!ofpatch(u)) continue;
    CoCBLPFace& pf = r.pface(++t);
    pf.iFaceID = f;
    pf.iCell = facecell(u);
    pf.iz = levelof(grid, pf.iCell);
    pf.iSide = faceside(u);
    std::int32_t& placed = r.NoCBLedgeZ[static_cast<std::size_t>(pf.iz - 1)];
    r.PFaceByZID(++placed, pf.iz) = t;
    allocate(d, pf.iNewCell, r.NoLayerCells, " PFaces%iNewCell");
  }
  for (std::int32_t iz = 1; iz <= NFZ; ++iz) SortFacesOneZ(w, iz);
  if (NFZ >= 2) {
    // the middle position (the first of a level of one face) holds the same face everywhere
    const std::int32_t k = std::max(r.NoFacesOneZ / 2, 1);
    if (sortkey(w, k, 1) != sortkey(w, k, NFZ))
      coReportError(d, head + " Not Correct Sorting PFaceByZID !");
  }
  const std::int64_t layers = r.NoLayerCells, perz = r.NoFacesOneZ, all = r.NoPFaces;
  c.NoNewCells += layers * all;
  c.NoNewFaces += layers * (perz * (NFZ + 1) + NFZ + 2 * all);
  c.NoNewNodes += 4 * layers * all;
  allocate(d, r.CBLedgeZ, r.NoFacesOneZ + 1, NFZ, " CBLedgeZ");
  CreateEdgesZ(w);
  if (NFZ >= 2) {
    allocate(d, r.CBLedgeXY, r.NoFacesOneZ + 1, NFZ + 1, " CBLedgeZ");
    allocate(d, r.NoCBLedgeXY, NFZ + 1, " CBLedgeZ");
    coCreateCBLEdgesXY(w);
  }
}

std::int64_t ColumnKeyXY(const CoCBLWork& w, std::int32_t k, std::int32_t iz) {
  const CoCBL& c = w.cbl;
  const CoCBLPatch& r = c.CBLpatch.at(static_cast<std::size_t>(c.curCBL - 1));
  const std::int32_t j = k == 0 ? c.PFaceHeld : r.PFaceByZID(k, iz);
  const UNCell& cell = w.grid.cell(r.pface(j).iCell);
  return (std::int64_t{cell.IY} - 1) * w.g.NFX + cell.IX;
}

void SortFacesOneZ(CoCBLWork& w, std::int32_t iz) {
  CoCBL& c = w.cbl;
  CoCBLTable<std::int32_t>& t = c.cur().PFaceByZID;
  const auto key = [&](int k) { return sortkey(w, k, iz); };
  int failed = 0;
  ft::quicksortcb(
      1, c.cur().NoFacesOneZ, [&](int i) { c.PFaceHeld = t(i, iz); },
      [&](int i, int j) { std::swap(t(i, iz), t(j, iz)); },
      [&](int i, int j) { t(i, iz) = j == 0 ? c.PFaceHeld : t(j, iz); },
      [&](int i, int j) { return key(i) > key(j); }, [&](int i, int) { return key(i) >= key(0); },
      [&](int i, int) { return key(i) <= key(0); }, failed);
  if (failed != 0) coReportError(w.d, "CBL:: Sort Error iz/ierr" + num(iz) + ", " + num(failed));
}

void CreateEdgesZ(CoCBLWork& w) {
  CoDiag& d = w.d;
  CoCBLPatch& r = w.cbl.cur();
  const CousGrid& grid = w.grid;
  const std::int32_t NFZ = w.g.NFZ, edges = r.NoFacesOneZ + 1;
  for (std::int32_t iz = 1; iz <= NFZ; ++iz)
    for (std::int32_t k = 1; k <= edges; ++k) {
      CoCBLEdgeZ& e = r.CBLedgeZ(k, iz);
      e = CoCBLEdgeZ{};
      allocate(d, e.VB, r.NoLayerCells, " CBLedgeZ%VB_new");
      allocate(d, e.VB_new, r.NoLayerCells, " CBLedgeZ%VB_new");
    }
  std::fill(r.NoCBLedgeZ.begin(), r.NoCBLedgeZ.end(), 0);
  for (std::int32_t j = 1; j <= r.NoPFaces; ++j) {
    const std::int32_t f = r.pface(j).iFaceID, iz = r.pface(j).iz;
    const UNFace& u = grid.face(f);
    const std::string cellface = num(facecell(u));
    std::int32_t& made = r.NoCBLedgeZ[static_cast<std::size_t>(iz - 1)];
    for (std::size_t q = 0; q < 4; ++q) {
      const auto a = static_cast<std::int32_t>(u.FaceNodes[q]);
      const auto b = static_cast<std::int32_t>(u.FaceNodes[(q + 1) % 4]);
      std::int32_t edge = 0;
      for (std::int32_t k = 1; k <= made; ++k) {
        const CoCBLEdgeZ& e = r.CBLedgeZ(k, iz);
        if (e.iNodeLow == a && e.iNodeHigh == b) edge = k;
        if (e.iNodeLow == b && e.iNodeHigh == a) edge = -k;
      }
      // two faces that walk a shared edge the same way face opposite ways
      if (edge > 0) coReportError(d, " Create CBLedge (1): edgeID > 0: CellFace=" + cellface);
      if (edge < 0) {
        CoCBLEdgeZ& e = r.CBLedgeZ(-edge, iz);
        if (e.iFacePOS == 0) {
          e.iFacePOS = f;
          e.iPFacePOS = j;
          r.pface(j).iEdgeNEG = -edge;
        } else if (e.iFaceNEG == 0) {
          e.iFaceNEG = f;
          e.iPFaceNEG = j;
          r.pface(j).iEdgePOS = -edge;
        } else {
          coReportError(d, " Create CBLedgeZ (2): edgeID < 0: CellFace=" + cellface);
        }
        continue;
      }
      const ft::Vec3& pa = grid.UNNodes.at(static_cast<std::size_t>(a - 1));
      const ft::Vec3& pb = grid.UNNodes.at(static_cast<std::size_t>(b - 1));
      float v[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
      ft::vecnorm(v);
      if (std::abs(v[2]) < kHorizontal) continue;
      const std::int32_t k = ++made;
      if (k > edges) {
        for (const std::string& l :
             {" Патч = " + ft::trimr(r.Name), " NoFacesOneZ = " + num(r.NoFacesOneZ),
              " node1(x,y,z) = " + coords(pa), " node2(x,y,z) = " + coords(pb)})
          coReportError(d, l, CoSeverity::Warning);
        coReportError(d,
                      " CreateEdgesZ: Неверная структура граничного патча. Используйте "
                      "L(\"CBL.NoCreateCBLCell\")=.True.");
      }
      CoCBLEdgeZ& e = r.CBLedgeZ(k, iz);
      if (v[2] > 0) {
        e.iFacePOS = f;
        e.iPFacePOS = j;
        r.pface(j).iEdgeNEG = k;
      } else {
        e.iFaceNEG = f;
        e.iPFaceNEG = j;
        r.pface(j).iEdgePOS = k;
      }
      e.iNodeLow = a;
      e.iNodeHigh = b;
    }
  }
  for (std::int32_t iz = 1; iz <= NFZ; ++iz) closeopenends(w, r, iz);
  for (std::int32_t iz = 1; iz <= NFZ; ++iz)
    for (std::int32_t k = 1; k <= r.NoCBLedgeZ[static_cast<std::size_t>(iz - 1)]; ++k) {
      CoCBLEdgeZ& e = r.CBLedgeZ(k, iz);
      const auto z = [&grid](std::int32_t n) {
        return grid.UNNodes.at(static_cast<std::size_t>(n - 1))[2];
      };
      if (z(e.iNodeHigh) < z(e.iNodeLow)) std::swap(e.iNodeLow, e.iNodeHigh);
    }
}

std::int32_t FindEndFace(const CousGrid& grid, std::int32_t cell, std::int32_t iPatch) {
  std::vector<std::int32_t> neighbours;
  std::int32_t last = 0;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    const UNFace& u = grid.face(f);
    if (u.Cell1 == cell && u.Cell2 != 0) neighbours.push_back(u.Cell2);
    if (u.Cell2 == cell && u.Cell1 != 0) neighbours.push_back(u.Cell1);
    const bool boundary = u.Cell1 == 0 || u.Cell2 == 0;
    if (boundary && facecell(u) == cell && u.ObjFace != iPatch &&
        (u.FaceFlags & (kFaceSideL | kFaceSideH)) == 0)
      last = f;
  }
  if (last != 0) return last;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    const UNFace& u = grid.face(f);
    if ((u.Cell1 == 0 || u.Cell2 == 0) && u.ObjFace != iPatch &&
        std::find(neighbours.begin(), neighbours.end(), facecell(u)) != neighbours.end())
      return f;
  }
  return 0;
}

void coCreateCBLEdgesXY(CoCBLWork& w) {
  CoDiag& d = w.d;
  CoCBLPatch& r = w.cbl.cur();
  const CousGrid& grid = w.grid;
  const std::int32_t NFZ = w.g.NFZ;
  const bool cyclic = w.IsCycleBCZ;
  // The links are counted in a first walk and stored in a second, once every interface is
  // known to hold exactly one per position.
  std::vector<std::int32_t>& count = r.NoCBLedgeXY;
  const auto walk = [&](bool store) {
    std::fill(count.begin(), count.end(), 0);
    const auto add = [&](std::int32_t v, std::int32_t f) -> CoCBLEdgeXY* {
      const std::int32_t k = ++count.at(static_cast<std::size_t>(v - 1));
      if (!store) return nullptr;
      const UNFace& u = grid.face(f);
      CoCBLEdgeXY& e = r.CBLedgeXY(k, v);
      e.iFace = f;
      e.iPatchFace = u.ObjFace;
      e.FaceFlags = static_cast<std::int16_t>(u.FaceFlags);
      return &e;
    };
    for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
      const UNFace& u = grid.face(f);
      if (iswallface(u, r.iPatch) || (u.FaceFlags & (kFaceSideL | kFaceSideH | kFaceInnerZ)) == 0)
        continue;
      const std::int32_t U = u.Cell2, D = u.Cell1;
      const std::int32_t zU = levelof(grid, U), zD = levelof(grid, D);
      if (U == 0) {
        // A face without an upper cell below the top (an obstacle's underside) has no link
        // to keep.
        if (cyclic || zD != NFZ)
          coReportError(d, " Create CBLedgeXY: negPface not Found!: CellBNFace=" + num(D));
        for (std::int32_t s = 0; s <= 6; ++s) {
          const std::int32_t Q = FindPFace(r, D, NFZ, s);
          if (Q == 0) continue;
          CoCBLEdgeXY* top = add(NFZ + 1, f);
          if (top != nullptr) top->iPFaceLow = Q;
        }
        continue;
      }
      // one link for each face of the upper cell, to the face of the lower cell on its side
      for (std::int32_t s = 0; s <= 6; ++s) {
        const std::int32_t P = FindPFace(r, U, zU, s);
        if (P == 0) continue;
        CoCBLEdgeXY* e = add(zU, f);
        if (e != nullptr) e->iPFaceHigh = P;
        if (!cyclic && zU == 1) continue;  // the bottom: iPFaceLow stays 0
        const std::int32_t Q = FindPFace(r, D, zD, s);
        if (Q == 0)
          coReportError(d, " Create CBLedgeXY: negPface not Found!: CellBNFace=" + num(D));
        if (e != nullptr) e->iPFaceLow = Q;
      }
    }
  };
  walk(false);
  for (std::int32_t v = 1; v <= (cyclic ? NFZ : NFZ + 1); ++v) {
    const std::int32_t k = count[static_cast<std::size_t>(v - 1)];
    if (k != r.NoFacesOneZ)
      coReportError(d, " Create CBLedgeXY: iz/NoCBLedgeXY/NoFacesOneZ , iz= " + num(v) + ", " +
                           num(k) + ", " + num(r.NoFacesOneZ));
  }
  walk(true);
}

std::int32_t FindPFace(const CoCBLPatch& r, std::int32_t cell, std::int32_t iz, std::int32_t side) {
  if (iz < 1 || iz > r.PFaceByZID.cols()) return 0;
  for (std::int32_t k = 1; k <= r.NoFacesOneZ; ++k) {
    const std::int32_t j = r.PFaceByZID(k, iz);
    if (r.pface(j).iCell == cell && r.pface(j).iSide == side) return j;
  }
  return 0;
}

void coListCBLPatch(CoDiag& d, const CoCBLPatch& r) {
  const auto g = [](float v) { return ft::fwrite("(g12.4)", {v}); };
  const auto layers = [&](std::string_view head, const std::vector<float>& h, std::int32_t n,
                          float total) {
    coPrintLine(d, head);
    for (std::int32_t i = 1; i <= n; ++i)
      coPrintLine(d, ft::fwrite("(i2,g12.4)",
                                {std::int64_t{i}, h[static_cast<std::size_t>(i - 1)] * total}));
  };
  const std::size_t n = static_cast<std::size_t>(r.NoSubCell);
  const float outer =
      r.NoSubCell == 1 ? r.hLayers : (r.HFSubCell[n - 1] - r.HFSubCell[n - 2]) * r.hLayers;
  coPrintLine(d, "");
  coPrintLine(d, " =============== CBL Patch= " + ft::trimr(r.Name) + " =================");
  coPrintLine(d, " --------- Базовый слои ----------------------");
  coPrintLine(d, " hLayers ................=" + g(r.hLayers));
  coPrintLine(d, " NoSubCell ..............=" + ft::fwrite("(i5)", {std::int64_t{r.NoSubCell}}));
  coPrintLine(d, " QMsubCell ..............=" + ft::fwrite("(f5.2)", {r.QMsubCell}));
  coPrintLine(d, " DY(Wall/FS).............=" + g(outer));
  layers(" --- iSubCell --- hCell ---", r.HFSubCell, r.NoSubCell, r.hLayers);
  if (r.IsStructWall != 1) return;
  coPrintLine(d, " --------- Слои в стенке ----------------------");
  coPrintLine(d, " hWallSize...............=" + g(r.hWallSize));
  coPrintLine(d, " NoWallCell..............=" + ft::fwrite("(i5)", {std::int64_t{r.NoWallCell}}));
  coPrintLine(d, " QMWallCell..............=" + ft::fwrite("(f5.2)", {r.QMWallCell}));
  coPrintLine(d, " DY(Wall/FS).............=" + g(r.HwallCell[0] * r.hWallSize));
  layers(" --- iWallCell --- hCell ---", r.HwallCell, r.NoWallCell, r.hWallSize);
}

}  // namespace co
