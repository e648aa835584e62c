// Slabs, the slab table, cell kinds and descriptions, and the faces each patch draws: on
// grids made by hand, on casebuild's grid fixture and on the heated cavity's patches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <filesystem>
#include <string>

#include "ftools/tests/kvtest.h"
#include "gui/common/kvFormat.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aPostSettings.h"
#include "gui/postview/aSlabTable.h"
#include "gui/postview/tests/docGrid.h"
#include "gui/scene/aGPatch.h"

namespace fieldscope {
namespace {

TEST(DocSlab, SetSlab) {
  TADoc d;
  MakeStructured(d, Cells(4, 1), Cells(4, 1), Cells(4, 1));
  // The axis is clamped to 1..3, so 0 and -4 give 1 and 7 gives 3. The index is stored as passed,
  // even 5 on a direction of 4 cells, or 0.
  const struct {
    int axis, index, wantAxis, wantIndex;
  } cases[] = {{0, 5, 1, 5}, {7, 2, 3, 2}, {2, 3, 2, 3}, {-4, 0, 1, 0}};
  for (const auto& c : cases) {
    d.SetSlab(c.axis, c.index);
    EXPECT_EQ(d.SlabAxis, c.wantAxis) << c.axis;
    EXPECT_EQ(d.SlabPos, c.wantIndex) << c.axis;
  }
  // On a grid one cell thick in z, a request for axis 1, slab 2 is ignored as a whole: both the
  // axis and the position set by hand stay.
  TADoc flat;
  MakeStructured(flat, Cells(4, 1), Cells(4, 1), {1});
  flat.SlabAxis = 3;
  flat.SlabPos = 1;
  flat.SetSlab(1, 2);
  EXPECT_EQ(flat.SlabAxis, 3);
  EXPECT_EQ(flat.SlabPos, 1);
}

// A grid of 12 x 9 x 3 cells whose field has the valid ranges i 1..10, j 2..7, k 2..2, each
// value made of its indices.
void makeTableGrid(TADoc& d) {
  MakeStructured(d, Cells(12, 1), Cells(9, 1), Cells(3, 1));
  d.FieldIFirst = 1;
  d.FieldILast = 10;
  d.FieldJFirst = 2;
  d.FieldJLast = 7;
  d.FieldKFirst = d.FieldKLast = 2;
  // Every cell is filled, also those outside the valid ranges, so reading a wrong offset gives
  // another number instead of a zero. In slab k = 2 the values are below 10000 and neighbours
  // differ by at least 1/3, so the five digits of the default format still tell them apart.
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 9; ++j)
      for (int i = 1; i <= 12; ++i)
        d.Field[std::size_t(d.CellIndex(i, j, k))] = float(i + 100 * j + 1e4 * k) / 3;
}

TEST(DocSlab, SlabTableOfEachAxis) {
  TADoc d;
  makeTableGrid(d);
  TPostSettings settings;
  QTableView grid;
  // Row 0 and column 0 hold the indices, so the six valid j give 7 rows and the ten valid i give
  // 11 columns.
  d.FillSlabTable(grid, 3, 2, settings);
  const auto* m = qobject_cast<TSlabTableModel*>(grid.model());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rowCount(), 7);
  EXPECT_EQ(m->columnCount(), 11);
  EXPECT_EQ(m->Text(0, 0), "Iy/Ix=");
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(m->Text(0, c), QString::number(c));
  // Row r stands for j = r + 1 because the valid j begin at 2; the columns need no such shift, as
  // the valid i begin at 1.
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(m->Text(r, 0), QString::number(r + 1));
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 10; ++c)
      ASSERT_EQ(m->data(m->index(r, c)).toString(),
                gui::kvFormat("%12.5g", {double(d.Field[std::size_t(d.CellIndex(c, r + 1, 2))])}));
  // The padding of the format is part of the cell text: six blanks before the six characters of
  // 6801.3 make the width of 12.
  EXPECT_EQ(m->Text(3, 4), "      6801.3");  // (4 + 400 + 20000) / 3
  // the sizes and the font of the table format
  const QFontMetrics fm(settings.TableFont.Font);
  // A column is one character wider than the format's field: 12 + 1 here, and 30 + 1 for the
  // 40-wide format below, where the limit applies.
  EXPECT_EQ(grid.horizontalHeader()->defaultSectionSize(), 13 * fm.horizontalAdvance('E'));
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), qRound(1.4 * fm.height()));
  EXPECT_EQ(grid.font(), settings.TableFont.Font);
  EXPECT_EQ(m->data(m->index(2, 2), Qt::FontRole).value<QFont>(), settings.TableFont.Font);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // axes 1 and 2: rows k, columns j or i; a long format is cut at 30 characters; the model
  // is the grid's own and filled anew, under the no-drop cursor
  settings.TableFormat = "%40.3f";
  // The cursor is back to normal when FillSlabTable returns, so it has to be sampled while the
  // model is being reset. Starting from the arrow makes the check fail both if no reset is
  // signalled and if no override cursor is set at that moment.
  Qt::CursorShape during = Qt::ArrowCursor;
  QObject::connect(m, &QAbstractItemModel::modelAboutToBeReset, [&] {
    if (QApplication::overrideCursor()) during = QApplication::overrideCursor()->shape();
  });
  // With i fixed at 4 the rows run over k, which has one valid value, and the columns over j 2..7;
  // with the headers that makes 2 by 7.
  d.FillSlabTable(grid, 1, 4, settings);
  EXPECT_EQ(grid.model(), m);
  EXPECT_EQ(during, Qt::ForbiddenCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->columnCount(), 7);
  EXPECT_EQ(m->Text(0, 0), "Iz/Iy=");
  // Column 3 is j = 4 and row 1 is k = 2. The text is compared with the full output of the format,
  // although the column width is limited.
  EXPECT_EQ(m->Text(1, 3),
            gui::kvFormat("%40.3f", {double(d.Field[std::size_t(d.CellIndex(4, 4, 2))])}));
  EXPECT_EQ(grid.horizontalHeader()->defaultSectionSize(), 31 * fm.horizontalAdvance('E'));
  // With j fixed at 5 the columns run over i from 1, so here column 10 is i = 10 without a shift.
  d.FillSlabTable(grid, 2, 5, settings);
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->columnCount(), 11);
  EXPECT_EQ(m->Text(0, 0), "Iz/Ix=");
  EXPECT_EQ(m->Text(1, 10),
            gui::kvFormat("%40.3f", {double(d.Field[std::size_t(d.CellIndex(10, 5, 2))])}));
  guitest::shot(grid, "slab_table");
}

TEST(DocSlab, SlabTableWithoutValues) {
  TPostSettings settings;
  // no field yet: the grid stays as it is
  TADoc none;
  // A plain QTableView has no model, so a null model afterwards shows that the call returned
  // before attaching one.
  QTableView untouched;
  none.FillSlabTable(untouched, 3, 1, settings);
  EXPECT_EQ(untouched.model(), nullptr);
  // an unstructured grid: size, fonts and corner, no values; the cursor back
  TADoc u;
  u.SetGridMode(3);
  // The table size follows from these ranges alone: three j plus the header row, four i plus the
  // header column. No cells are needed for it.
  u.FieldIFirst = 1;
  u.FieldILast = 4;
  u.FieldJFirst = 1;
  u.FieldJLast = 3;
  u.FieldKFirst = u.FieldKLast = 1;
  QTableView grid;
  u.FillSlabTable(grid, 3, 1, settings);
  const auto* m = qobject_cast<TSlabTableModel*>(grid.model());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->columnCount(), 5);
  EXPECT_EQ(m->Text(0, 0), "Iy/Ix=");
  EXPECT_EQ(m->Text(0, 1), "");
  EXPECT_EQ(m->Text(1, 0), "");
  EXPECT_EQ(m->Text(2, 2), "");
  EXPECT_EQ(grid.font(), settings.TableFont.Font);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DocSlab, CellKindsAndDescription) {
  TADoc d;
  MakeStructured(d, {0, 0.25f, 0}, {0, 1.5e-3f, 0}, {0, 12345.6f, 0});
  d.FlowMatNames = {"???", "Water", "Air"};
  d.StructMatNames = {"???", "Steel"};
  d.PorousModelNames = {"???", "Grid"};
  // A porous model counts only together with a flow or solid material: {0, 0, 1} stays kind 1,
  // while {2, 0, 1} and {0, 1, 1} give 4. Without a model, flow wins over solid, so {1, 1, 0} is
  // 2. The descriptions below name the kinds 1 to 4 Block, Flow, Struct and Porous.
  const struct {
    int flow, solid, model, kind;
  } kinds[] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 2}, {0, 1, 0, 3},
               {2, 0, 1, 4}, {0, 1, 1, 4}, {1, 1, 0, 2}};
  const std::size_t c = std::size_t(d.CellIndex(2, 2, 2));
  for (const auto& k : kinds) {
    d.CellFlowMat[c] = k.flow;
    d.CellStructMat[c] = k.solid;
    d.CellPorousModel[c] = k.model;
    EXPECT_EQ(d.CellKind(2, 2, 2), k.kind) << k.flow << k.solid << k.model;
  }
  EXPECT_EQ(d.USCellKind(0), 1);

  d.CellFlowMat[c] = 2;
  d.CellStructMat[c] = 0;
  d.CellPorousModel[c] = 1;
  EXPECT_EQ(
      d.CellDescription(2, 2, 2),
      QStringList({"dX =         0.25", "dY =       0.0015", "dZ =   1.235E+004", "Тип КО = Porous",
                   "Flow материал = Air", "Struct материал = ???", "FS модель = Grid"}));
  d.CellPorousModel[c] = 0;
  // mid(3) skips the three size lines, which stay the same while the materials change.
  EXPECT_EQ(d.CellDescription(2, 2, 2).mid(3),
            QStringList({"Тип КО = Flow", "Flow материал = Air"}));
  d.CellFlowMat[c] = 0;
  d.CellStructMat[c] = 1;
  EXPECT_EQ(d.CellDescription(2, 2, 2).mid(3),
            QStringList({"Тип КО = Struct", "Struct материал = Steel"}));
  d.CellStructMat[c] = 0;
  EXPECT_EQ(d.CellDescription(2, 2, 2).mid(3), QStringList({"Тип КО = Block"}));
  TADoc u;
  u.SetGridMode(3);
  EXPECT_TRUE(u.CellDescription(1, 1, 1).isEmpty());
}

// One patch of the box over a grid of the counts, with the mask words given (none: no mask).
TPatchRec& addPatch(TADoc& d, int i1, int i2, int j1, int j2, int k1, int k2, bool mark,
                    std::vector<std::int16_t> mask = {}, std::int16_t uniform = 0) {
  d.PatchCount += 1;
  // PatchRecs counts from 1 and leaves entry 0 unused, while Patches counts from 0: record n
  // belongs to Patches[n - 1]. The resize may move earlier records, so a returned reference must
  // not be kept across another call.
  d.PatchRecs.resize(std::size_t(d.PatchCount) + 1);
  d.Patches.resize(std::size_t(d.PatchCount));
  TPatchRec& p = d.PatchRecs[std::size_t(d.PatchCount)];
  p.IX1 = i1, p.IX2 = i2, p.IY1 = j1, p.IY2 = j2, p.IZ1 = k1, p.IZ2 = k2;
  p.MarkFaces = mark;
  // This has to be read before the mask is moved from on the next line.
  p.HasCellMask = !mask.empty();
  p.CellMask = std::move(mask);
  p.Uniform = uniform;
  scene::TScenePatch& s = d.Patches.back();
  s.i1 = i1, s.i2 = i2, s.j1 = j1, s.j2 = j2, s.k1 = k1, s.k2 = k2;
  return p;
}

TEST(DocSlab, PatchFacesOfBoxesAndMasks) {
  TADoc d;
  MakeStructured(d, Cells(5, 1), Cells(5, 1), {1});
  addPatch(d, 2, 3, 2, 4, 1, 1, true);
  TADoc m;
  MakeStructured(m, Cells(5, 1), Cells(5, 1), Cells(5, 1));
  // the member cell is the middle one of 3 x 1 x 1
  addPatch(m, 2, 4, 3, 3, 3, 3, true, {0, 128, 0});
  // a face bit of the file stays set
  addPatch(m, 2, 4, 3, 3, 3, 3, true, {0x40, 128, 0});
  // no face marking: the mask as the file gives it, nothing added
  addPatch(m, 2, 4, 3, 3, 3, 3, false, {0, 128 | 4, 0});
  // neither mask nor marking: the uniform bits of the file
  addPatch(m, 2, 2, 2, 4, 2, 4, false, {}, 1);
  d.MarkPatchFaces();
  m.MarkPatchFaces();

  const TPatchRec& box = d.PatchRecs[1];
  EXPECT_TRUE(box.WholeBox);
  // The last two codes are 0 because the grid is one cell thick in z, so that direction has no
  // faces to draw.
  EXPECT_EQ(box.FaceCodes, (std::array<std::int32_t, 6>{2, 1, 8, 4, 0, 0}));
  EXPECT_TRUE(d.Patches[0].BoxFaces);
  EXPECT_EQ(d.Patches[0].PerCell, 1);
  EXPECT_EQ(d.Patches[0].BoxFaceBits, (std::array<std::uint8_t, 6>{2, 1, 8, 4, 0, 0}));

  // Word 128 marks a member cell. Its two x neighbours lie inside the patch box and carry the
  // shared faces themselves: the cell before it gets 2, the cell after it gets 1. In y and z the
  // box ends at the member, so it carries those four faces, 4, 8, 0x10 and 0x20, itself.
  EXPECT_EQ(m.PatchRecs[1].CellMask,
            (std::vector<std::int16_t>{2, std::int16_t(128 | 4 | 8 | 0x10 | 0x20), 1}));
  EXPECT_FALSE(m.PatchRecs[1].WholeBox);
  EXPECT_EQ(m.PatchRecs[1].FaceCodes, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(m.Patches[0].PerCell, 0);
  // Each mask word becomes two bytes, the face bits without the member mark 128 and then a 0.
  // PerCell is 0 for this patch with a table and 1 for those where one set of bits serves the
  // whole patch.
  EXPECT_EQ(m.Patches[0].CellTable,
            (std::vector<std::uint8_t>{2, 0, 4 | 8 | 0x10 | 0x20, 0, 1, 0}));
  EXPECT_EQ(m.PatchRecs[2].CellMask[0], 0x40 | 2);
  EXPECT_EQ(m.PatchRecs[3].CellMask, (std::vector<std::int16_t>{0, 128 | 4, 0}));
  // The table is built from the mask even when no faces are marked: 128 | 4 leaves 4.
  EXPECT_EQ(m.Patches[2].CellTable, (std::vector<std::uint8_t>{0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(m.Patches[3].PerCell, 1);
  EXPECT_FALSE(m.Patches[3].BoxFaces);
  EXPECT_EQ(m.Patches[3].Faces, 1);
}

TEST(DocSlab, PatchFacesOfCasebuildsGrids) {
  guitest::RecordingServices services;
  kvtest::TempDir dir;
  std::filesystem::copy_file(std::string(KV_TESTDATA) + "/kgr/grid.kgr", dir.root() + "grid.kgr");
  TADoc g;
  ASSERT_TRUE(g.OpenCase(QString::fromStdString(dir.root() + "grid.kgr")));
  ASSERT_EQ(g.PatchCount, 2);
  const TPatchRec& blk = g.PatchRecs[1];
  EXPECT_EQ(blk.Name, "Blk");
  EXPECT_FALSE(blk.WholeBox);
  // Six words for six cells, none with 128 set; the table below has twice as many bytes.
  EXPECT_EQ(blk.CellMask, (std::vector<std::int16_t>{0, 32, 0, 2, 0, 1}));
  EXPECT_EQ(g.Patches[0].CellTable,
            (std::vector<std::uint8_t>{0, 0, 32, 0, 0, 0, 2, 0, 0, 0, 1, 0}));
  const TPatchRec& low = g.PatchRecs[2];
  EXPECT_EQ(low.Name, "Low");
  EXPECT_TRUE(low.WholeBox);
  EXPECT_EQ(low.FaceCodes, (std::array<std::int32_t, 6>{2, 1, 0, 0, 32, 16}));

  // the cavity's hot and cold walls: surface patches without a mask draw their uniform bits
  TADoc cav;
  ASSERT_TRUE(
      cav.OpenCase(QString::fromStdString(std::string(KV_REALRUNS) + "/heatcav/heatcav.kgr")));
  // Patches of other names are skipped in the loop, so without this count a missing or renamed
  // wall would pass unnoticed.
  int walls = 0;
  for (int n = 1; n <= cav.PatchCount; ++n) {
    const TPatchRec& p = cav.PatchRecs[std::size_t(n)];
    if (p.Name != "Hot" && p.Name != "Cold") continue;
    ++walls;
    EXPECT_FALSE(p.HasCellMask);
    EXPECT_FALSE(p.MarkFaces);
    const scene::TScenePatch& s = cav.Patches[std::size_t(n) - 1];
    // The mask 0x3F keeps the six face bits, 1 to 32, of the uniform word.
    EXPECT_EQ(s.Faces, p.Uniform & 0x3F) << p.Name.toStdString();
    EXPECT_EQ(s.Faces, p.Name == "Hot" ? 1 : 2) << p.Name.toStdString();
    // Without a cell table the lookup for a single cell, here the first of the box, gives the bits
    // of the whole patch.
    EXPECT_EQ(scene::PatchCellBits(s, p.IX1, p.IY1, p.IZ1), s.Faces);
  }
  EXPECT_EQ(walls, 2);
}

}  // namespace
}  // namespace fieldscope
