/*
 * Shows triangle surfaces from STL and TRI files in a 3D scene. The dialog builds the scene and
 * one TAGeoObj on first need and hands each chosen file to that object, which reads the triangles,
 * moves them into a box starting at zero and fits the scene to it. The check box and the colour
 * list only set fields of the object and ask for a repaint; Draw reads these fields. The handlers
 * can fire before the scene exists, so they test GeoObj first.
 */
#include "gui/shell/GobjDlg.h"

#include <GL/gl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"
#include "gui/common/kvStl.h"
#include "gui/shell/MinMaxDlg.h"

namespace workbench {

using scene::TAPoint4;

// Runs from blue through green to red for a normal component going from -1 to 1. NormalRampIndex
// relies on there being 16 entries.
const std::array<scene::TRGB, 16> kNormalRamp = {{{0, 0, 255},
                                                  {40, 40, 255},
                                                  {0, 120, 255},
                                                  {0, 160, 240},
                                                  {0, 200, 220},
                                                  {0, 220, 160},
                                                  {0, 232, 72},
                                                  {0, 255, 0},
                                                  {100, 255, 0},
                                                  {192, 255, 0},
                                                  {255, 255, 48},
                                                  {255, 224, 0},
                                                  {255, 176, 0},
                                                  {255, 128, 0},
                                                  {255, 66, 0},
                                                  {255, 0, 0}}};

// Gives a place in the ramp counted from 1, so users subtract 1 for the array. A component of -1
// gives 1, 0 gives 8 (7.46 rounds to 7, plus 1), which is pure green, and 1 gives 16 (14.93 rounds
// to 15, plus 1). The clamp keeps values slightly outside -1..1 within the array.
int NormalRampIndex(float c) {
  const int k = static_cast<int>(std::lround((c + 1.0f) / 2.01f * 15.0f)) + 1;
  return std::clamp(k, 1, 16);
}

namespace {

void ErrorOk(const QString& text, QWidget* parent) {
  gui::MessageDlg(text, QMessageBox::Critical, QMessageBox::Ok, parent);
}

void DrawTriangles(const scene::TTriangles& t, int count) {
  glBegin(GL_TRIANGLES);
  TAPoint4 n;
  for (int i = 0; i < count; ++i) {
    scene::TriangleNormal(n, t[i].P[0], t[i].P[1], t[i].P[2]);
    for (const TAPoint4& p : t[i].P) glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

}  // namespace

// Reads one triangle per line as nine coordinates and stops with a message at the first line that
// does not fit. Triangles read up to then stay in t, so the caller has to discard it on false, as
// LoadFromFile does.
bool TAGeoObj::ReadTri(const QString& fileName, scene::TTriangles& t, QWidget* parent) {
  QStringList lines;
  if (!gui::ReadTextLines(fileName, lines)) return false;
  QStringList words;
  for (const QString& line : lines) {
    // A "!" anywhere makes the whole line a comment, not only at its start.
    if (line.contains('!')) continue;
    if (gui::SplitString(line, words, 8, {}) < 9) {
      ErrorOk("Неверная структура TRI-файла", parent);
      return false;
    }
    scene::TATriangle tri;
    float v[9];
    for (int i = 0; i < 9; ++i)
      if (!gui::TryStrToSingle(gui::Trim(words[i]), v[i])) {
        ErrorOk("Неверная координата в TRI-геометрии", parent);
        return false;
      }
    // Corner k takes the numbers 3k to 3k+2, so corner 1 gets v[3], v[4] and v[5]. The fourth
    // coordinate is 1, as for a point.
    for (int k = 0; k < 3; ++k) tri.P[k] = {v[3 * k], v[3 * k + 1], v[3 * k + 2], 1};
    t.push_back(tri);
  }
  return true;
}

bool TAGeoObj::ReadStl(const QString& fileName, scene::TTriangles& t) {
  gui::TStlReader reader;
  const int n = gui::OpenStlFile(reader, fileName);
  // An STL file without facets counts as a failure, while a TRI file of nothing but comments is
  // read successfully with no triangles.
  if (n <= 0) return false;
  t.reserve(static_cast<std::size_t>(n));
  scene::TATriangle tri;
  // Set once for all facets, because the same tri is filled again and again and copied into the
  // list.
  for (auto& p : tri.P) p.w = 1;
  while (gui::ReadStlFacet(reader, tri)) t.push_back(tri);
  gui::CloseStlFile(reader);
  // Fewer facets than the count reported on opening, as in a file cut short, make the read fail.
  return static_cast<int>(t.size()) == n;
}

// Replaces the shown surface by the file's. The reader fills a local list first, and a failure
// empties the object, so neither a half-read file nor the previous surface stays on view.
bool TAGeoObj::LoadFromFile(const QString& fileName, QWidget* parent) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  scene::TTriangles t;
  // The extension alone picks the reader; any other one fails without a message from here.
  const bool read =
      (ext == "tri" && ReadTri(fileName, t, parent)) || (ext == "stl" && ReadStl(fileName, t));
  Triangles = read ? std::move(t) : scene::TTriangles{};
  TriangleCount = static_cast<int>(Triangles.size());
  if (!read) {
    Repaint();
    return false;
  }
  // Without points the limits below would keep their start values and give a box size of about
  // -2e10.
  if (TriangleCount == 0) {  // nothing to fit the scene to
    Repaint();
    return true;
  }
  float lo[3] = {1e10f, 1e10f, 1e10f}, hi[3] = {-1e10f, -1e10f, -1e10f};
  for (const scene::TATriangle& tri : Triangles)
    for (const TAPoint4& p : tri.P) {
      const float c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
    }
  float d[3], shift[3];
  for (int a = 0; a < 3; ++a) {
    // Kept as minimum and maximum per axis in the file's own coordinates, before the shift below;
    // SizeButtonClick passes the six values on in this order.
    FileBox[2 * a] = lo[a];
    FileBox[2 * a + 1] = hi[a];
    d[a] = hi[a] - lo[a];
    // Leaves a margin of 5% on each side. For an axis from 10 to 30, d is 20 and the shift 9, so
    // the points lie from 1 to 21 in a box of 22 with its centre at 11. The factors 1.1 and 0.55
    // below belong to this 0.05 and have to change with it.
    shift[a] = lo[a] - 0.05f * d[a];
  }
  for (scene::TATriangle& tri : Triangles)
    for (TAPoint4& p : tri.P) {
      p.x -= shift[0];
      p.y -= shift[1];
      p.z -= shift[2];
    }
  if (Scene) {
    Scene->SetBoxSize(1.1f * d[0], 1.1f * d[1], 1.1f * d[2]);
    Scene->SetCentre(0.55f * d[0], 0.55f * d[1], 0.55f * d[2]);
  }
  Repaint();
  return true;
}

// Edge display takes precedence over the colouring: with ShowEdges set, ColorMode is ignored.
// Blending is switched on only after the early return, so each switch on is matched by the one off
// at the end.
void TAGeoObj::Draw() {
  if (TriangleCount == 0 || !Scene) return;
  Scene->BlendState(true);
  if (ShowEdges) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4fv(&EdgeColor.x);
    DrawTriangles(Triangles, TriangleCount);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Moves the filled faces slightly back in depth. The edges lie in the same planes and would
    // otherwise be partly covered by them.
    glPolygonOffset(1, 1);
    glColor4fv(&SurfaceColor.x);
    DrawTriangles(Triangles, TriangleCount);
    glDisable(GL_POLYGON_OFFSET_FILL);
  } else if (ColorMode < 1 || ColorMode > 3) {
    glColor4fv(&SurfaceColor.x);
    DrawTriangles(Triangles, TriangleCount);
  } else {
    glBegin(GL_TRIANGLES);
    TAPoint4 n;
    for (int i = 0; i < TriangleCount; ++i) {
      const scene::TATriangle& t = Triangles[i];
      scene::TriangleNormal(n, t.P[0], t.P[1], t.P[2]);
      // The outer test lets only modes 1 to 3 come here, so the last case is mode 3, the Z
      // component.
      const float c = ColorMode == 1 ? n.x : ColorMode == 2 ? n.y : n.z;
      const scene::TRGB rgb = kNormalRamp[NormalRampIndex(c) - 1];
      // One colour before the three vertices, so each triangle is painted evenly.
      glColor4ub(rgb.r, rgb.g, rgb.b, 255);
      for (const TAPoint4& p : t.P) glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
  }
  Scene->BlendState(false);
}

TGObjDialog::TGObjDialog(const QFont& dialogFont, QWidget* parent)
    : QDialog(parent), dialogFont_(dialogFont) {
  setObjectName("GObjDialog");
  setWindowTitle("Просмотр STL/TRI-файлов");
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(700, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TopPanel = new QWidget(this);
  TopPanel->setObjectName("TopPanel");
  auto* top = new QHBoxLayout(TopPanel);
  const auto button = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(TopPanel);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  OpenButton = button("OpenButton", "Открыть", "Открыть STL/TRI-файл       ");
  EdgeCB = new QCheckBox("показывать ребра", TopPanel);
  EdgeCB->setObjectName("EdgeCB");
  ColorCB = new QComboBox(TopPanel);
  ColorCB->setObjectName("ColorCB");
  // The position in this list is used directly as ColorMode: 0 is the plain surface, 1 to 3 the
  // normal's X, Y and Z. A changed order has to be followed in Draw.
  ColorCB->addItems({"Поверхность", "Нормаль X", "Нормаль Y", "Нормаль Z"});
  SizeButton = button("SizeButton", "Размеры", "Размеры STL-объекта   ");
  ExitButton = button("ExitButton", "Выход", "Выход    ");
  top->addWidget(OpenButton);
  top->addWidget(EdgeCB);
  top->addWidget(new QLabel("Раскраска:  ", TopPanel));
  top->addWidget(ColorCB);
  top->addWidget(SizeButton);
  top->addStretch(1);
  top->addWidget(ExitButton);
  layout->addWidget(TopPanel);
  ScenePanel = new QWidget(this);
  ScenePanel->setObjectName("ScenePanel");
  layout->addWidget(ScenePanel, 1);
  connect(OpenButton, &QToolButton::clicked, this, &TGObjDialog::OpenButtonClick);
  connect(EdgeCB, &QCheckBox::toggled, this, &TGObjDialog::EdgeCBClick);
  connect(ColorCB, &QComboBox::currentIndexChanged, this, &TGObjDialog::ColorCBChange);
  connect(SizeButton, &QToolButton::clicked, this, &TGObjDialog::SizeButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QDialog::accept);
  gui::SetupIniStorage(storage_, *this);
}

TGObjDialog::~TGObjDialog() {
  // The object first, then the scene: the scene does not own its objects.
  delete GeoObj;
  // The scene is also a child of the dialog; deleting it here takes it off the parent's list, so
  // QDialog does not delete it again.
  delete AGLScene;
}

// Does its work once; later calls return at once. Both ShowViewer and OpenFile call it, so a file
// can be opened without the viewer having been shown.
void TGObjDialog::BuildScene() {
  if (AGLScene) return;
  AGLScene = new scene::TAGLScene(this);
  AGLScene->PlaceOn(ScenePanel);
  AGLScene->SetBoxSize(1, 1, 1);
  connect(AGLScene, &scene::TAGLScene::OnMouseDown, this,
          [this](int b, Qt::KeyboardModifiers s, int x, int y) {
            // The scene only reports mouse events; the dialog has to send them back for navigation
            // to work. The first argument is 0 for a press, 1 for a release and 2 for a move.
            AGLScene->MouseAction(0, b, s, x, y);
          });
  connect(AGLScene, &scene::TAGLScene::OnMouseUp, this,
          [this](int b, Qt::KeyboardModifiers s, int x, int y) {
            AGLScene->MouseAction(1, b, s, x, y);
          });
  connect(AGLScene, &scene::TAGLScene::OnMouseMove, this,
          [this](Qt::KeyboardModifiers s, int x, int y) { AGLScene->MouseAction(2, 0, s, x, y); });
  AGLScene->SetColorBack(0x000000);
  AGLScene->SetColorDomain(0xC0C0C0);
  AGLScene->SetParallelProjection(scene::csOrthogonal);
  AGLScene->SetIsoScale(true);
  AGLScene->SetShowMarker(false);
  AGLScene->DoViewCommand(1);
  AGLScene->DrawDomainFrame = false;
  GeoObj = new TAGeoObj;
  AGLScene->AddObject(GeoObj);
  // Comes after GeoObj is set, as unticking a ticked box fires EdgeCBClick at once.
  EdgeCB->setChecked(false);
}

void TGObjDialog::ShowViewer() {
  BuildScene();
  exec();
}

void TGObjDialog::OpenButtonClick() {
  gui::FileRequest r;
  r.caption = "Открыть STL/TRI-файл";
  r.filter = "STL-файлы (*.stl);;TRI-файлы (*.tri);;все файлы (*)";
  const QStringList f = gui::fileChooser().Choose(this, r);
  if (!f.isEmpty()) OpenFile(f.first());
}

void TGObjDialog::OpenFile(const QString& fileName) {
  // Lower case lets names such as "PART.STL" through. A wrong extension is refused before the
  // object is touched, so the present surface stays.
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext != "tri" && ext != "stl") {
    ErrorOk("Неверный формат файла !", this);
    return;
  }
  BuildScene();
  GeoObj->LoadFromFile(fileName, this);
  setWindowTitle("Просмотр файла:  " + fileName);
}

void TGObjDialog::EdgeCBClick() {
  if (!GeoObj) return;
  GeoObj->ShowEdges = EdgeCB->isChecked();
  GeoObj->Repaint();
}

void TGObjDialog::ColorCBChange() {
  if (!GeoObj) return;
  GeoObj->ColorMode = ColorCB->currentIndex();
  GeoObj->Repaint();
}

void TGObjDialog::SizeButtonClick() {
  if (!GeoObj) return;
  TMinMaxDialog box(this);
  box.setFont(dialogFont_);
  const auto& b = GeoObj->FileBox;
  box.ShowBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

}  // namespace workbench
