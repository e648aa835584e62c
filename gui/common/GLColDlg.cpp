/*
 * Lets the user pick a colour and a transparency flag while a lit block shows the choice. Execute
 * builds the scene and the cube anew, runs the modal loop and destroys both; in between, the two
 * handlers write the choice into the cube and invalidate the scene, which makes the block redraw.
 * The caller's variables change only after OK, from Chosen_ and the cube's flag.
 */
#include "gui/common/GLColDlg.h"

#include <GL/gl.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/kvColorChoice.h"

namespace gui {

namespace {

constexpr scene::TColor kPreviewDomain = 0xB4B4B4;  // RGB (180, 180, 180)

// One face of the block: its four corners and the normal of their diagonals.
void Face(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
          float dx, float dy, float dz) {
  scene::TAPoint4 n;
  // A single normal serves all four corners, so the face is shaded flat; OpenGL keeps it current
  // until the next face sets its own.
  scene::QuadNormalXYZ(n, ax, ay, az, bx, by, bz, cx, cy, cz, dx, dy, dz);
  glNormal3fv(&n.x);
  glVertex3f(ax, ay, az);
  glVertex3f(bx, by, bz);
  glVertex3f(cx, cy, cz);
  glVertex3f(dx, dy, dz);
}

}  // namespace

void TACube::Draw() {
  // Alpha is set anew at each draw, so the 1 that the dialog passes to ColorToGLColor never
  // decides the opacity.
  Color.w = Transparent ? 0.5f : 1.0f;
  glColor4fv(&Color.x);
  // Blending is switched outside the glBegin/glEnd pair, because OpenGL rejects state changes
  // between them.
  Scene->BlendState(true);
  glBegin(GL_QUADS);
  // The corners of all five faces run clockwise as seen from outside the block, so their normals
  // agree in sense; reversing one face would light it differently from the rest.
  Face(2, 0, 0, 2, 0, 0.6f, 2, 0.6f, 0.6f, 2, 0.6f, 0);
  Face(0, 0, 0, 0, 0.6f, 0, 0, 0.6f, 0.6f, 0, 0, 0.6f);
  Face(0, 0.6f, 0, 2, 0.6f, 0, 2, 0.6f, 0.6f, 0, 0.6f, 0.6f);
  Face(0, 0, 0, 0, 0, 0.6f, 2, 0, 0.6f, 2, 0, 0);
  Face(0, 0, 0.6f, 0, 0.6f, 0.6f, 2, 0.6f, 0.6f, 2, 0, 0.6f);
  glEnd();
  Scene->BlendState(false);
}

TGLColorDialog::TGLColorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("GLColorDialog");
  setWindowTitle("Выбор GL цвета");
  GroupBox1 = new QGroupBox("Смена цвета", this);
  GroupBox1->setObjectName("GroupBox1");
  ColorCombo = new TColorBox(GroupBox1);
  ColorCombo->setObjectName("ColorCombo");
  connect(ColorCombo, &TColorBox::ColorChanged, this, [this] { ColorComboColorChanged(); });
  IsoCB = new QCheckBox("Прозрачность", GroupBox1);
  IsoCB->setObjectName("IsoCB");
  connect(IsoCB, &QCheckBox::clicked, this, [this] { IsoCBClick(); });
  auto* group = new QHBoxLayout(GroupBox1);
  group->addWidget(ColorCombo);
  group->addWidget(IsoCB);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setMinimumSize(320, 160);
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  CancelButton = new QPushButton("Отмена", this);
  CancelButton->setObjectName("CancelButton");
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* all = new QVBoxLayout(this);
  all->addWidget(GroupBox1);
  all->addWidget(Panel1, 1);
  all->addLayout(buttons);
  setSizeGripEnabled(false);
}

TGLColorDialog::~TGLColorDialog() = default;

bool TGLColorDialog::Execute(const QString& patchTypeName, std::int32_t& colour,
                             bool& transparent) {
  // OK without picking a colour then returns the colour passed in.
  Chosen_ = colour;
  setWindowTitle("Выбор GL-цвета патча: " + patchTypeName);
  Scene_ = std::make_unique<scene::TAGLScene>();
  Scene_->PlaceOn(Panel1);
  Scene_->SetBoxSize(4, 1, 1);
  Scene_->SetShowMarker(false);
  Scene_->SetIsoScale(true);
  Scene_->SetColorBack(0);
  Scene_->SetColorDomain(kPreviewDomain);
  Scene_->SetParallelProjection(scene::csOrthogonal);
  Cube_ = std::make_unique<TACube>();
  Cube_->Color = scene::ColorToGLColor(scene::TColor(colour), 1);
  Cube_->Transparent = transparent;
  Scene_->AddObject(Cube_.get());
  Scene_->Invalidate();
  // setChecked does not emit clicked, so IsoCBClick stays out of this; the cube already has the
  // flag.
  IsoCB->setChecked(transparent);
  ColorCombo->SetSelected(colour);
  const bool ok = exec() == QDialog::Accepted;
  // The flag is read from the cube, so this must come before the resets.
  if (ok) {
    colour = Chosen_;
    transparent = Cube_->Transparent;
  }
  // The scene was given a plain pointer to the cube, so it goes first.
  Scene_.reset();
  Cube_.reset();
  return ok;
}

void TGLColorDialog::IsoCBClick() {
  // Outside Execute there is neither cube nor scene to update.
  if (!Cube_) return;
  Cube_->Transparent = IsoCB->isChecked();
  Scene_->Invalidate();
}

void TGLColorDialog::ColorComboColorChanged() {
  Chosen_ = ColorCombo->Selected;
  if (!Cube_) return;
  Cube_->Color = scene::ColorToGLColor(scene::TColor(Chosen_), 1);
  Scene_->Invalidate();
}

}  // namespace gui
