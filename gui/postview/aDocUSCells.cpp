// The cells of an unstructured grid for the grid window and the extremes dialog: a cell's
// description, its indices, whether the current field is defined in it, the field's extremes
// over those cells and the cell a pick ray names on the current slab.
#include <QStringList>
#include <cmath>

#include "gui/common/kvFormat.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

const QString kNoCell = QStringLiteral("КО отсутствует!");

QString nameOf(const std::vector<QString>& names, int n) {
  return n >= 0 && n < int(names.size()) ? names[std::size_t(n)] : QStringLiteral("???");
}

QString formatted(const char* format, std::initializer_list<gui::FormatArg> args) {
  return gui::kvFormat(QString::fromUtf8(format), args);
}

}  // namespace

// Adds the material lines that suit the cell's kind; kind 1 gets none. The number m is not checked
// here, so callers must pass a valid cell.
void TADoc::USMaterialLines(int m, QStringList& lines) const {
  const TUSCell& c = Cells[std::size_t(m)];
  const int kind = USCellKind(m);
  const QString flow = formatted("Flow материал = %s", {nameOf(FlowMatNames, c.FlowMat)});
  const QString solid = formatted("Struct материал = %s", {nameOf(StructMatNames, c.StructMat)});
  if (kind == 2) lines << flow;
  if (kind == 3) lines << solid;
  if (kind == 4) {
    lines << flow;
    // A porous cell without a structure material of its own shows this fixed text instead of the
    // name at index 0.
    lines << (c.StructMat != 0 ? solid : QStringLiteral("Struct материал = L2(*)"));
    lines << formatted("FS модель = %s", {nameOf(PorousModelNames, c.PorousModel)});
  }
}

// Searches the cells in number order and describes the first whose index block holds (I, J, K).
// IdText receives its number, or "0" when no cell covers the place.
QStringList TADoc::CellInfoText(int I, int J, int K, QString& IdText) const {
  QStringList lines;
  for (int m = 1; m <= CellCount && m < int(Cells.size()); ++m) {
    const TUSCell& c = Cells[std::size_t(m)];
    // The level is read as a signed byte, so a stored 255 becomes -1 and the cell is skipped by
    // the range check below.
    const int level = std::int8_t(c.Level);
    if (level < 0 || level >= int(LevelSpanX.size())) continue;
    const int sx = LevelSpanX[std::size_t(level)], sy = LevelSpanY[std::size_t(level)],
              sz = LevelSpanZ[std::size_t(level)];
    // The span is the distance to the last index, not a count: c.I = 5 with a span of 3 covers 5
    // to 8, and a span of 0 covers one index.
    if (!(c.I <= I && I <= c.I + sx && c.J <= J && J <= c.J + sy && c.K <= K && K <= c.K + sz))
      continue;
    const auto extent = [](const std::vector<float>& lo, const std::vector<float>& hi, int first,
                           int span) {
      // The size runs from the lower edge of the first index to the upper edge of the last: first
      // 5 and span 3 give hi[8] - lo[5]. Indices outside the tables give 0.
      const std::size_t a = std::size_t(first), b = std::size_t(first + span);
      return b < hi.size() && a < lo.size() ? double(hi[b] - lo[a]) : 0.0;
    };
    IdText = QString::number(m);
    lines << QStringLiteral("Level = %1").arg(level);
    lines << QStringLiteral("CellID = %1").arg(m);
    lines << formatted("dX = %12.4g", {extent(XLo, XHi, c.I, sx)});
    lines << formatted("dY = %12.4g", {extent(YLo, YHi, c.J, sy)});
    lines << formatted("dZ = %12.4g", {extent(ZLo, ZHi, c.K, sz)});
    lines << formatted("Тип КО = %s", {QString::fromLatin1(kCellKindNames[USCellKind(m)])});
    lines << QStringLiteral("ObjID = %1").arg(c.ObjID);
    USMaterialLines(m, lines);
    return lines;
  }
  IdText = QStringLiteral("0");
  lines << kNoCell;
  return lines;
}

QStringList TADoc::CellInfoById(int Cell) const {
  // Cells are numbered from 1, so 0 is refused along with numbers past the end.
  if (Cell < 1 || Cell > CellCount || Cell >= int(Cells.size())) return {kNoCell};
  const TUSCell& c = Cells[std::size_t(Cell)];
  QStringList lines;
  lines << QStringLiteral("CellID = %1").arg(Cell);
  lines << formatted("X(min/max) = %12.4g, %12.4g", {double(c.BoxMin[0]), double(c.BoxMax[0])});
  lines << formatted("Y(min/max) = %12.4g, %12.4g", {double(c.BoxMin[1]), double(c.BoxMax[1])});
  lines << formatted("Z(min/max) = %12.4g, %12.4g", {double(c.BoxMin[2]), double(c.BoxMax[2])});
  lines << formatted("xC,yC,zC = %12.4g, %12.4g, %12.4g",
                     {double(c.Centre[0]), double(c.Centre[1]), double(c.Centre[2])});
  lines << QStringLiteral("ObjID = %1").arg(c.ObjID);
  USMaterialLines(Cell, lines);
  return lines;
}

bool TADoc::USCellIndices(int Cell, int& I, int& J, int& K) const {
  // On failure I, J and K keep the values the caller had in them.
  if (Cell < 1 || Cell > CellCount || Cell >= int(Cells.size())) return false;
  const TUSCell& c = Cells[std::size_t(Cell)];
  I = c.I;
  J = c.J;
  K = c.K;
  return true;
}

// Kind 1 fields need a flow material, kind 2 fields a structure material, and other kinds either
// one. For the first two the material is read as a signed byte, so a stored 200 counts as -56 and
// the cell is left out.
bool TADoc::IsUSCellShown(int k) const {
  if (k < 1 || k >= int(Cells.size())) return false;
  const TUSCell& c = Cells[std::size_t(k)];
  if (FieldKind == 1) return std::int8_t(c.FlowMat) > 0;
  if (FieldKind == 2) return std::int8_t(c.StructMat) > 0;
  return c.FlowMat != 0 || c.StructMat != 0;
}

void TADoc::USFieldMinMax(float& MinValue, float& MaxValue, TUSExtreme& MinCell,
                          TUSExtreme& MaxCell) const {
  // If no cell qualifies, these start values remain, with the minimum above the maximum and both
  // cell numbers 0. Callers can tell that case by the 0.
  MinValue = 1e30f;
  MaxValue = -1e30f;
  MinCell.Cell = MaxCell.Cell = 0;
  // A number outside the field counts as 0, which also enters the node averages below.
  const auto value = [&](int n) {
    return n >= 0 && n < int(Field.size()) ? Field[std::size_t(n)] : 0.0f;
  };
  for (int m = 1; m <= CellCount && m < int(Cells.size()); ++m) {
    if (!IsUSCellShown(m)) continue;
    const TUSCell& c = Cells[std::size_t(m)];
    float v = 0;
    if (DataMode == 1) {
      v = value(m);
    } else {
      // Node data has no value of its own for a cell, so the mean of its nodes is used: 1, 2, 3
      // and 6 give 3. A cell without nodes is skipped, which also avoids a division by zero.
      const int n = c.UsedNodes();
      if (n == 0) continue;
      float sum = 0;
      for (int p = 0; p < n; ++p) sum += value(c.NodeNo[std::size_t(p)]);
      v = sum / float(n);
    }
    // Both tests run for each cell, because the first one sets both extremes. The strict
    // comparison keeps the lowest cell number among equals, and a NaN passes neither test.
    if (v > MaxValue) {
      MaxValue = v;
      MaxCell = {m, c.I, c.J, c.K};
    }
    if (v < MinValue) {
      MinValue = v;
      MinCell = {m, c.I, c.J, c.K};
    }
  }
}

// Takes the point where the ray meets the slab, finds the face whose centre is nearest, and picks
// the cell on the point's side of that face. Returns 0 when there is no such point, face or cell.
int TADoc::PickUSCell(const scene::TAPoint4& Dir, const scene::TAPoint4& Origin) const {
  std::array<double, 3> P;
  if (!SlabRayPoint(Dir, Origin, P)) return 0;
  int face = 0;
  double best = 1e20;
  for (int f = 1; f <= FaceCount && f < int(FaceGeom.size()); ++f) {
    const scene::TAPoint4& c = FaceGeom[std::size_t(f)].Centre;
    const double d = std::sqrt((P[0] - c.x) * (P[0] - c.x) + (P[1] - c.y) * (P[1] - c.y) +
                               (P[2] - c.z) * (P[2] - c.z));
    if (d < best) {
      best = d;
      face = f;
    }
  }
  if (face == 0 || face >= int(Faces.size())) return 0;
  const TFaceGeom& g = FaceGeom[std::size_t(face)];
  // The sign tells the side of the face's plane. With the centre at x = 2 and normal (1, 0, 0), a
  // hit at x = 2.3 gives 0.3 and CellB; x = 1.9, or a hit on the plane itself, gives CellA.
  const double s = (P[0] - g.Centre.x) * g.Normal.x + (P[1] - g.Centre.y) * g.Normal.y +
                   (P[2] - g.Centre.z) * g.Normal.z;
  const TUSFace& f = Faces[std::size_t(face)];
  const auto isCell = [&](int m) { return m >= 1 && m <= CellCount && m < int(Cells.size()); };
  int cell = s > 0 ? f.CellB : f.CellA;
  // On a face with this flag CellB can be picked only if it is a grid cell with flow material;
  // otherwise the pick goes to CellA, whichever side was hit.
  if ((f.Flags & 0x800) && !(isCell(f.CellB) && Cells[std::size_t(f.CellB)].FlowMat != 0))
    cell = f.CellA;
  // a side without a cell of the grid (a boundary) picks none
  return isCell(cell) ? cell : 0;
}

}  // namespace fieldscope
