// The current slab, the slab table, the kinds of structured cells and their descriptions, and
// the faces each patch draws.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <algorithm>

#include "casefile/gridobj.h"
#include "gui/common/kvFormat.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/aPostSettings.h"
#include "gui/postview/aSlabTable.h"

namespace fieldscope {

namespace {

// A number in a table format; a format the settings should not have given shows nothing.
QString formatted(const QString& format, double v) {
  try {
    return gui::kvFormat(format, {v});
  } catch (const gui::FormatError&) {
    return QString();
  }
}

// The no-drop cursor for a scope.
class NoDropCursor {
 public:
  // Qt keeps override cursors on a stack, so the constructor's push needs exactly one pop. The
  // destructor does it on each way out of the scope, and the deleted copies keep a second object
  // from popping again.
  NoDropCursor() { QApplication::setOverrideCursor(Qt::ForbiddenCursor); }
  ~NoDropCursor() { QApplication::restoreOverrideCursor(); }
  NoDropCursor(const NoDropCursor&) = delete;
  NoDropCursor& operator=(const NoDropCursor&) = delete;
};

// The numbers first to last inclusive, so 2 and 5 give 2, 3, 4, 5. A last below first gives an
// empty list; the test before reserve keeps a negative difference from turning into a huge
// unsigned size.
std::vector<int> indices(int first, int last) {
  std::vector<int> v;
  if (last >= first) v.reserve(std::size_t(last - first) + 1);
  for (int n = first; n <= last; ++n) v.push_back(n);
  return v;
}

}  // namespace

// ---- the table model ----------------------------------------------------------------------

TSlabTableModel::TSlabTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The whole contents change between the begin and end of a reset, so attached views drop their old
// indexes and ask for the row and column counts again.
void TSlabTableModel::SetContents(Contents c) {
  beginResetModel();
  c_ = std::move(c);
  endResetModel();
}

int TSlabTableModel::rowCount(const QModelIndex& parent) const {
  // One row more than the data has, as row 0 carries the column indices. A valid parent gives 0
  // because the items of a flat table have no children.
  return parent.isValid() ? 0 : int(c_.RowIndex.size()) + 1;
}

int TSlabTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(c_.ColIndex.size()) + 1;
}

QString TSlabTableModel::Text(int row, int column) const {
  if (row == 0 && column == 0) return c_.Corner;
  // Empty Values blank everything but the corner, the index row and column included. That is what
  // an unstructured grid shows, since FillSlabTable leaves Values empty for it.
  if (c_.Values.empty() || row < 0 || column < 0 || row > int(c_.RowIndex.size()) ||
      column > int(c_.ColIndex.size()))
    return QString();
  if (row == 0) return QString::number(c_.ColIndex[std::size_t(column) - 1]);
  if (column == 0) return QString::number(c_.RowIndex[std::size_t(row) - 1]);
  // Values lie row by row, and both table positions are shifted by one for the headers. With 4
  // columns, row 2 and column 3 give 1 * 4 + 3 - 1 = 6, the seventh value.
  const std::size_t at = std::size_t(row - 1) * c_.ColIndex.size() + std::size_t(column) - 1;
  return formatted(c_.Format, c_.Values[at]);
}

QVariant TSlabTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return Text(index.row(), index.column());
  if (role == Qt::FontRole) return c_.Font;
  return {};
}

// ---- the document's slab services ---------------------------------------------------------

void TADoc::SetSlab(int axis, int index) {
  // Grids of other dimensions keep their present slab. The axis is forced into 1..3, while the
  // index is stored as given, without a range check.
  if (Dimensions != 3) return;
  SlabAxis = std::clamp(axis, 1, 3);
  SlabPos = index;
}

void TADoc::FillSlabTable(QTableView& grid, int axis, int index,
                          const TPostSettings& settings) const {
  // With no field range the grid is left as it was, including a model from an earlier call.
  if (FieldIFirst == 0) return;
  NoDropCursor cursor;
  TSlabTableModel::Contents c;
  const std::vector<int> I = indices(FieldIFirst, FieldILast), J = indices(FieldJFirst, FieldJLast),
                         K = indices(FieldKFirst, FieldKLast);
  if (axis == 1) {
    c.Corner = QStringLiteral("Iz/Iy=");
    c.RowIndex = K;
    c.ColIndex = J;
  } else if (axis == 2) {
    c.Corner = QStringLiteral("Iz/Ix=");
    c.RowIndex = K;
    c.ColIndex = I;
  } else {
    c.Corner = QStringLiteral("Iy/Ix=");
    c.RowIndex = J;
    c.ColIndex = I;
  }
  c.Format = settings.TableFormat;
  c.Font = settings.TableFont.Font;
  if (!IsUnstructured) {
    c.Values.resize(c.RowIndex.size() * c.ColIndex.size());
    std::size_t at = 0;
    for (const int row : c.RowIndex)
      for (const int col : c.ColIndex) {
        // The fixed index goes into the place of its axis. Rows form the outer loop, which gives
        // the row-by-row order that TSlabTableModel::Text counts on.
        const int cell = axis == 1   ? CellIndex(index, col, row)
                         : axis == 2 ? CellIndex(col, index, row)
                                     : CellIndex(col, row, index);
        c.Values[at++] = Field[std::size_t(cell)];
      }
  }

  grid.setFont(c.Font);
  const QFontMetrics fm(c.Font);
  // The column width comes from a sample number, capped at 30 characters, plus one. With "%.3f"
  // the sample is "1.000", so a column is six letters E wide; a format that fails gives an empty
  // sample and a width of one letter.
  const int chars = int(std::min<qsizetype>(formatted(c.Format, 0.99999).size(), 30)) + 1;
  const int width = chars * fm.horizontalAdvance(QLatin1Char('E'));
  const int height = qRound(1.4 * fm.height());
  for (QHeaderView* h : {grid.horizontalHeader(), grid.verticalHeader()}) {
    const int size = h == grid.horizontalHeader() ? width : height;
    // The minimum is lowered where needed, never raised, so that it does not stand in the way of
    // the size set next.
    h->setMinimumSectionSize(std::min(h->minimumSectionSize(), size));
    h->setDefaultSectionSize(size);
    h->hide();  // row 0 and column 0 are the grid's own headers
  }
  auto* model = qobject_cast<TSlabTableModel*>(grid.model());
  // Only a model parented to this grid is refilled. In the other cases a new one is made with the
  // grid as its parent, which then deletes it, and it is filled before setModel so that the view
  // starts with complete data.
  if (!model || model->parent() != &grid) {
    model = new TSlabTableModel(&grid);
    model->SetContents(std::move(c));
    grid.setModel(model);
  } else {
    model->SetContents(std::move(c));
  }
}

// Kinds are tested in order of precedence: no material at all is 1 even if a porous model is set,
// a porous model with some material is 4, then flow material (2) wins over structure material (3).
// Materials 3 and 5 without a model give 2.
int TADoc::CellKind(int i, int j, int k) const {
  const std::size_t c = std::size_t(CellIndex(i, j, k));
  const std::int32_t f = CellFlowMat[c], s = CellStructMat[c], p = CellPorousModel[c];
  if (f == 0 && s == 0) return 1;
  if (p != 0) return 4;
  return f != 0 ? 2 : 3;
}

QStringList TADoc::CellDescription(int i, int j, int k) const {
  QStringList lines;
  // Cells of an unstructured grid are described by CellInfoText and CellInfoById.
  if (IsUnstructured) return lines;
  const std::size_t c = std::size_t(CellIndex(i, j, k));
  const auto name = [](const std::vector<QString>& names, std::int32_t n) {
    return n >= 0 && n < std::int32_t(names.size()) ? names[std::size_t(n)] : QStringLiteral("???");
  };
  const auto line = [&](const char* format, const QString& text) {
    lines << gui::kvFormat(QString::fromUtf8(format), {text});
  };
  lines << gui::kvFormat(QStringLiteral("dX = %12.4g"), {double(DX[std::size_t(i)])});
  lines << gui::kvFormat(QStringLiteral("dY = %12.4g"), {double(DY[std::size_t(j)])});
  lines << gui::kvFormat(QStringLiteral("dZ = %12.4g"), {double(DZ[std::size_t(k)])});
  const int kind = CellKind(i, j, k);
  line("Тип КО = %s", QString::fromLatin1(kCellKindNames[kind]));
  if (kind == 2 || kind == 4) line("Flow материал = %s", name(FlowMatNames, CellFlowMat[c]));
  if (kind == 3 || kind == 4) line("Struct материал = %s", name(StructMatNames, CellStructMat[c]));
  if (kind == 4) line("FS модель = %s", name(PorousModelNames, CellPorousModel[c]));
  return lines;
}

// Works out each patch's faces in its record, then copies them into the form the scene draws. Bits
// 1 and 2 are the lower and upper X sides, 4 and 8 those of Y, 0x10 and 0x20 those of Z.
void TADoc::MarkPatchFaces() {
  const auto member = [](std::int16_t m) { return (m & cf::kObjCellBit) != 0; };
  // Records count from 1 and scene patches from 0, so record n belongs to Patches[n - 1].
  for (int n = 1; n <= PatchCount && n < int(PatchRecs.size()); ++n) {
    TPatchRec& p = PatchRecs[std::size_t(n)];
    p.FaceCodes.fill(0);
    p.WholeBox = false;
    const int nx = p.IX2 - p.IX1 + 1, ny = p.IY2 - p.IY1 + 1, nz = p.IZ2 - p.IZ1 + 1;
    // The mask is used only if the box has cells along each axis and the mask has an entry for
    // each of them; otherwise the indexing below would run past its end.
    const bool masked = p.HasCellMask && nx > 0 && ny > 0 && nz > 0 &&
                        p.CellMask.size() >= std::size_t(nx) * std::size_t(ny) * std::size_t(nz);
    if (p.MarkFaces && !p.HasCellMask) {
      p.WholeBox = true;
      // An axis with a single cell gets no faces: NX = 1 with larger NY and NZ gives {0, 0, 8, 4,
      // 32, 16}.
      p.FaceCodes = {NX != 1 ? 2 : 0, NX != 1 ? 1 : 0,  NY != 1 ? 8 : 0,
                     NY != 1 ? 4 : 0, NZ != 1 ? 32 : 0, NZ != 1 ? 16 : 0};
    } else if (p.MarkFaces && masked) {
      std::vector<std::int16_t>& m = p.CellMask;
      // X runs fastest, then Y, then Z: with nx = 4 and ny = 3, offsets (1, 2, 1) give 1 + 4 * (2
      // + 3 * 1) = 21. It returns a reference so that the loop can add bits in place.
      const auto at = [&](int i, int j, int k) -> std::int16_t& {
        return m[std::size_t(i - p.IX1) +
                 std::size_t(nx) *
                     (std::size_t(j - p.IY1) + std::size_t(ny) * std::size_t(k - p.IZ1))];
      };
      for (int i = p.IX1; i <= p.IX2; ++i)
        for (int j = p.IY1; j <= p.IY2; ++j)
          for (int k = p.IZ1; k <= p.IZ2; ++k) {
            std::int16_t add = 0;
            // A member cell is marked where it touches the edge of the box; in a box one cell
            // thick in X it gets 1 | 2 = 3. Inside the box the border is marked on the cell that
            // is not a member, on the side facing the member.
            if (member(at(i, j, k))) {
              if (NX != 1) add |= std::int16_t((i == p.IX1 ? 1 : 0) | (i == p.IX2 ? 2 : 0));
              if (NY != 1) add |= std::int16_t((j == p.IY1 ? 4 : 0) | (j == p.IY2 ? 8 : 0));
              if (NZ != 1) add |= std::int16_t((k == p.IZ1 ? 0x10 : 0) | (k == p.IZ2 ? 0x20 : 0));
            } else {
              if (i != p.IX2 && member(at(i + 1, j, k))) add |= 2;
              if (i != p.IX1 && member(at(i - 1, j, k))) add |= 1;
              if (j != p.IY2 && member(at(i, j + 1, k))) add |= 8;
              if (j != p.IY1 && member(at(i, j - 1, k))) add |= 4;
              if (k != p.IZ2 && member(at(i, j, k + 1))) add |= 0x20;
              if (k != p.IZ1 && member(at(i, j, k - 1))) add |= 0x10;
            }
            at(i, j, k) |= add;
          }
    }

    // what the scene draws: the mask's face bits, the box's faces, or the uniform bits of a
    // patch with neither (a surface patch casebuild writes without a mask)
    scene::TScenePatch& s = Patches[std::size_t(n) - 1];
    // These defaults draw no faces. They stay for a patch whose mask is flagged but too small for
    // its box.
    s.PerCell = 1;
    s.BoxFaces = false;
    s.Faces = 0;
    s.BoxFaceBits.fill(0);
    s.CellTable.clear();
    if (masked) {
      s.PerCell = 0;
      s.CellTable.resize(p.CellMask.size() * 2);
      for (std::size_t c = 0; c < p.CellMask.size(); ++c) {
        // Each mask word becomes two bytes, the six face bits and then the high byte: 0x4123 gives
        // 0x23 and 0x41.
        const auto w = static_cast<std::uint16_t>(p.CellMask[c]);
        s.CellTable[2 * c] = std::uint8_t(w & 0x3F);
        s.CellTable[2 * c + 1] = std::uint8_t(w >> 8);
      }
    } else if (p.WholeBox) {
      s.BoxFaces = true;
      for (std::size_t f = 0; f < 6; ++f) s.BoxFaceBits[f] = std::uint8_t(p.FaceCodes[f]);
    } else if (!p.HasCellMask) {
      s.Faces = std::uint8_t(p.Uniform & 0x3F);
    }
  }
}

}  // namespace fieldscope
