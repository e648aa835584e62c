// fieldscope-probe <grid> [--var NAME|n] [--step n] [--cell i j k | --cell n | --node n | --dump
//                   | --slab axis index | --nodes axis index | --point x y z [--vector]
//                   | --line axis i j k | --info i j k | --info-id n | --minmax]
//
// A test program: opens the case of the grid file as fieldscope does and prints what the
// document holds, one item a line: the grid, the patches, the variables, the flags and the
// steps; with a value option the current field of the variable (default 1) at the step
// (default 1), values as "%.9g": --slab the texts of the slab table (a line per row, cells
// separated by TABs, after a line with its counts and default sizes), --nodes the slab's node
// values ("q r value" over every node place). On unstructured grids --point the value ("%.9g") or
// with --vector the vector ("x y z") at the point, --info the description of the cell of finest
// index (i, j, k) after a line "id <text>", --info-id that of cell n, --minmax the extremes of the
// field over the shown cells ("min <value> cell <n> <i> <j> <k>", then "max ..."); --line on
// either grid kind the count of the line's values, then "coordinate value" a line. Message boxes
// go to standard error as "box: <text>".
// Status 0 when the case opened, 1 when it did not, 2 for a bad command line, 3 when the field
// could not be loaded.
#include <QApplication>
#include <QHeaderView>
#include <QString>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/common/kvServices.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/aPostSettings.h"
#include "gui/postview/aSlabTable.h"

namespace {

class StderrMessages : public gui::Messages {
 public:
  QMessageBox::StandardButton Show(QWidget*, const gui::MessageBoxRequest& box) override {
    std::fprintf(stderr, "box: %s\n", box.text.toUtf8().constData());
    return QMessageBox::Ok;
  }
};

std::string u8(const QString& s) {
  return s.toStdString();
}

void printSummary(const fieldscope::TADoc& d) {
  std::printf("title %s\n", u8(d.Title).c_str());
  std::printf("version %d\n", d.GridVersion);
  std::printf("grid mode %d structured %d unstructured %d cylindrical %d\n", d.GridMode,
              int(d.IsStructured), int(d.IsUnstructured), int(d.IsCylindrical));
  std::printf("sizes %d %d %d\n", d.NX, d.NY, d.NZ);
  std::printf("counts cells %d faces %d nodes %d levels %d\n", d.CellCount, d.FaceCount,
              d.NodeCount, d.MaxLevel);
  std::printf("range %d %d %d %d %d %d\n", d.IFirst, d.ILast, d.JFirst, d.JLast, d.KFirst, d.KLast);
  std::printf("Dimensions %d\n", d.Dimensions);
  std::printf("slab %d %d\n", d.SlabAxis, d.SlabPos);
  std::printf("domain %.9g %.9g %.9g %.9g %.9g %.9g\n", d.X0, d.LX, d.Y0, d.LY, d.Z0, d.LZ);
  std::printf("materials %d %d %d\n", d.FlowMatCount, d.StructMatCount, d.PorousModelCount);
  for (int n = 1; n <= d.PatchCount; ++n) {
    const fieldscope::TPatchRec& p = d.PatchRecs[std::size_t(n)];
    const scene::TScenePatch& s = d.Patches[std::size_t(n) - 1];
    std::printf(
        "patch %d \"%s\" type %d box %d %d %d %d %d %d view %d mask %d mark %d uniform %d kind %d "
        "param %d counts %d %d found %zu %zu\n",
        n, u8(p.Name).c_str(), p.PatchType, p.IX1, p.IX2, p.IY1, p.IY2, p.IZ1, p.IZ2, p.ViewCode,
        int(p.HasCellMask), int(p.MarkFaces), int(p.Uniform), p.USKind, p.USParam, p.USCellCount,
        p.USFaceCount, s.UCells.size(), s.UFaces.size());
  }
  for (int v = 1; v <= d.VarCount; ++v) {
    const fieldscope::TVarRec& r = d.Vars[std::size_t(v)];
    const int face = r.OnFaceX ? 1 : r.OnFaceY ? 2 : r.OnFaceZ ? 3 : 0;
    std::printf("var %d \"%s\" face %d kind %d\n", v, u8(r.Name).c_str(), face, r.Kind);
  }
  std::printf("counts phi %d user fields %d user variables %d vectors %d\n", d.PhiCount,
              d.UserFieldCount, d.UserVarCount, d.VectorCount);
  for (int v = 1; v <= d.UserVarCount; ++v)
    std::printf("uservar %d \"%s\"\n", v, u8(d.UserVarNames[std::size_t(v)]).c_str());
  for (int v = 1; v <= d.VectorCount; ++v) {
    const fieldscope::TVectorRec& r = d.Vectors[std::size_t(v)];
    std::printf("vector %d \"%s\" %d %d %d available %d\n", v, u8(r.Name).c_str(), r.CompX, r.CompY,
                r.CompZ, int(r.Available));
  }
  std::printf(
      "flags velocity %d temperature %d turbulence %d vectors %d results %d vof %d cbl %d\n",
      int(d.HasVelocity), int(d.HasTemperature), int(d.HasTurbulence), int(d.HasVectors),
      int(d.HasResults), int(d.HasVofSurfaces), int(d.HasCBL));
  for (std::size_t s = 0; s < d.Steps.size(); ++s) {
    const fieldscope::TStepEntry& e = d.Steps[s];
    std::printf("step %zu \"%s\" file %s vof \"%s\" time %.9g\n", s + 1, u8(e.Text).c_str(),
                e.Info.ResultFile.c_str(), e.Info.VofFile.c_str(), e.Info.Time);
  }
  std::printf("DataMode %d\nDataCount %d\nDevStateCount %d\n", d.DataMode, d.DataCount,
              d.DevStateCount);
}

int usage() {
  std::fprintf(stderr,
               "usage: fieldscope-probe <grid> [--var NAME|n] [--step n] [--cell i j k | --cell n "
               "| --node n | --dump | --slab axis index | --nodes axis index | --point x y z "
               "[--vector] | --line axis i j k | --info i j k | --info-id n | --minmax]\n");
  return 2;
}

bool toInt(const char* s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s, &end, 10);
  if (end == s || *end != 0) return false;
  v = int(x);
  return true;
}

void printSlabTable(const fieldscope::TADoc& d, int axis, int index) {
  QTableView grid;
  d.FillSlabTable(grid, axis, index, fieldscope::TPostSettings{});
  const auto* m = qobject_cast<const fieldscope::TSlabTableModel*>(grid.model());
  if (!m) return;
  std::printf("table rows %d columns %d width %d height %d\n", m->rowCount(), m->columnCount(),
              grid.horizontalHeader()->defaultSectionSize(),
              grid.verticalHeader()->defaultSectionSize());
  for (int r = 0; r < m->rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < m->columnCount(); ++c) {
      if (c > 0) line += '\t';
      line += u8(m->Text(r, c));
    }
    std::printf("%s\n", line.c_str());
  }
}

void printSlabNodes(fieldscope::TADoc& d, int axis, int index) {
  d.CalcSlabNodeValues(axis, index);
  const int n1 = axis == 1 ? d.NY : d.NX, n2 = axis == 1 || axis == 2 ? d.NZ : d.NY;
  for (int r = 1; r <= n2; ++r)
    for (int q = 1; q <= n1; ++q)
      std::printf("%d %d %.9g\n", q, r, d.SlabValues[std::size_t(d.SlabIndex(axis, q, r))]);
}

}  // namespace

int main(int argc, char** argv) {
  // the slab table is a widget's model: a platform without a display will do
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) return usage();
  const QString grid = QString::fromLocal8Bit(argv[1]);
  QString varName;
  int var = 1, step = 1;
  enum class What {
    Summary,
    Cell,
    Node,
    Dump,
    Slab,
    Nodes,
    Point,
    Line,
    Info,
    InfoId,
    MinMax
  } what = What::Summary;
  std::vector<int> at;
  float point[3] = {0, 0, 0};
  bool vector = false;
  for (int a = 2; a < argc; ++a) {
    const std::string opt = argv[a];
    if (opt == "--var" && a + 1 < argc) {
      if (!toInt(argv[++a], var)) varName = QString::fromLocal8Bit(argv[a]);
    } else if (opt == "--step" && a + 1 < argc) {
      if (!toInt(argv[++a], step)) return usage();
    } else if ((opt == "--cell" || opt == "--node") && a + 1 < argc) {
      what = opt == "--cell" ? What::Cell : What::Node;
      while (a + 1 < argc && at.size() < 3) {
        int v = 0;
        if (!toInt(argv[a + 1], v)) break;
        at.push_back(v);
        ++a;
      }
      if (at.empty() || (what == What::Node && at.size() != 1) || at.size() == 2) return usage();
    } else if ((opt == "--slab" || opt == "--nodes") && a + 2 < argc) {
      what = opt == "--slab" ? What::Slab : What::Nodes;
      at.assign(2, 0);
      if (!toInt(argv[a + 1], at[0]) || !toInt(argv[a + 2], at[1]) || at[0] < 1 || at[0] > 3)
        return usage();
      a += 2;
    } else if (opt == "--point" && a + 3 < argc) {
      what = What::Point;
      for (int c = 0; c < 3; ++c) {
        char* end = nullptr;
        point[c] = std::strtof(argv[a + 1 + c], &end);
        if (end == argv[a + 1 + c] || *end != 0) return usage();
      }
      a += 3;
    } else if (opt == "--vector") {
      vector = true;
    } else if ((opt == "--line" && a + 4 < argc) || (opt == "--info" && a + 3 < argc)) {
      what = opt == "--line" ? What::Line : What::Info;
      at.assign(what == What::Line ? 4 : 3, 0);
      for (std::size_t c = 0; c < at.size(); ++c)
        if (!toInt(argv[a + 1 + int(c)], at[c])) return usage();
      a += int(at.size());
    } else if (opt == "--info-id" && a + 1 < argc) {
      what = What::InfoId;
      at.assign(1, 0);
      if (!toInt(argv[++a], at[0])) return usage();
    } else if (opt == "--minmax") {
      what = What::MinMax;
    } else if (opt == "--dump") {
      what = What::Dump;
    } else {
      return usage();
    }
  }
  StderrMessages boxes;
  gui::setMessages(&boxes);
  fieldscope::TADoc d;
  const fieldscope::TDocStatus status{[](const QString& t) {
                                        if (!t.isEmpty())
                                          std::fprintf(stderr, "status: %s\n",
                                                       t.toUtf8().constData());
                                      },
                                      {},
                                      {}};
  if (!d.OpenCase(grid, status)) {
    gui::setMessages(nullptr);
    return 1;
  }
  if (what == What::Summary) {
    printSummary(d);
    gui::setMessages(nullptr);
    return 0;
  }
  if (!varName.isEmpty()) {
    var = 0;
    for (int v = 1; v <= d.VarCount; ++v)
      if (d.Vars[std::size_t(v)].Name.compare(varName, Qt::CaseInsensitive) == 0) var = v;
  }
  int rc = 0;
  if (!d.LoadField(step, var)) {
    if (d.ReadFailed) fieldscope::ReadErrorBox(d.ReadFailedPath);
    std::fprintf(stderr, "no field: step %d var %d\n", step, var);
    rc = 3;
  } else {
    std::printf("field %d step %d kind %d min %.9g max %.9g range %d %d %d %d %d %d\n", var, step,
                d.FieldKind, d.FieldMin, d.FieldMax, d.FieldIFirst, d.FieldILast, d.FieldJFirst,
                d.FieldJLast, d.FieldKFirst, d.FieldKLast);
    const auto value = [&](long n) {
      return n >= 1 && n < long(d.Field.size()) ? d.Field[std::size_t(n)] : 0.0f;
    };
    if ((what == What::Point || what == What::Info || what == What::InfoId ||
         what == What::MinMax) &&
        !d.IsUnstructured) {
      std::fprintf(stderr, "not an unstructured grid\n");
      rc = 2;
    } else if (what == What::Point) {
      scene::TAPoint4 r;
      d.ValueAtPoint(r, point[0], point[1], point[2], d.FindCellX(point[0]), d.FindCellY(point[1]),
                     d.FindCellZ(point[2]), !vector);
      if (vector)
        std::printf("%.9g %.9g %.9g\n", r.x, r.y, r.z);
      else
        std::printf("%.9g\n", r.x);
    } else if (what == What::Line) {
      const int n = d.GridLineValues(at[0], at[1], at[2], at[3]);
      std::printf("%d\n", n);
      for (int s = 1; s <= n; ++s)
        std::printf("%.9g %.9g\n", d.LineBuf1[std::size_t(s)], d.LineBuf2[std::size_t(s)]);
    } else if (what == What::Info || what == What::InfoId) {
      QString id;
      const QStringList lines =
          what == What::Info ? d.CellInfoText(at[0], at[1], at[2], id) : d.CellInfoById(at[0]);
      if (what == What::Info) std::printf("id %s\n", u8(id).c_str());
      for (const QString& line : lines) std::printf("%s\n", u8(line).c_str());
    } else if (what == What::MinMax) {
      float lo = 0, hi = 0;
      fieldscope::TUSExtreme a, b;
      d.USFieldMinMax(lo, hi, a, b);
      std::printf("min %.9g cell %d %d %d %d\nmax %.9g cell %d %d %d %d\n", lo, a.Cell, a.I, a.J,
                  a.K, hi, b.Cell, b.I, b.J, b.K);
    } else if (what == What::Slab) {
      printSlabTable(d, at[0], at[1]);
    } else if (what == What::Nodes) {
      const int n = d.N(at[0]);
      if (!d.IsStructured || at[1] < 1 || at[1] > n) {
        std::fprintf(stderr, "no slab %d %d\n", at[0], at[1]);
        rc = 2;
      } else {
        printSlabNodes(d, at[0], at[1]);
      }
    } else if (what == What::Cell && at.size() == 3) {
      std::printf("%.9g\n", value(d.CellIndex(at[0], at[1], at[2])));
    } else if (what == What::Cell || what == What::Node) {
      std::printf("%.9g\n", value(at[0]));
    } else if (d.IsStructured) {
      // i j k, the positions of the value and the value, over the field's valid ranges
      for (int k = d.FieldKFirst; k <= d.FieldKLast; ++k)
        for (int j = d.FieldJFirst; j <= d.FieldJLast; ++j)
          for (int i = d.FieldIFirst; i <= d.FieldILast; ++i)
            std::printf("%d %d %d %.9g %.9g %.9g %.9g\n", i, j, k, d.PosX[std::size_t(i)],
                        d.PosY[std::size_t(j)], d.PosZ[std::size_t(k)],
                        value(d.CellIndex(i, j, k)));
    } else {
      // n, the cell's centre or the node and the value
      for (int n = 1; n <= d.DataCount; ++n) {
        const std::array<float, 3> p =
            d.DataMode == 1 ? d.Cells[std::size_t(n)].Centre : d.Nodes[std::size_t(n)];
        std::printf("%d %.9g %.9g %.9g %.9g\n", n, p[0], p[1], p[2], value(n));
      }
    }
  }
  gui::setMessages(nullptr);
  return rc;
}
