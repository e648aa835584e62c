// fieldscope's settings: the edition texts of the caption and the About box, six fonts, the
// graph, table, patch, scene, vector, contour and surface-plot options, read from the
// program's ini file when the main window is created and written back when it closes; and the
// camera of the open case. One TPostSettings is held by the program's context.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "gui/common/kvConfig.h"
#include "gui/common/kvConfigStore.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aPatchTypes.h"

namespace fieldscope {

// Colours are 24-bit values 0x00BBGGRR (a system colour with the top bit), as the files hold
// them.
using TColorValue = std::int32_t;

// The graph settings of the 2D graph windows (section FUN).
struct TGraphSettings {
  gui::TKFont FontAxe;  // "Arial"
  TColorValue ColorBack = 0xFFFFFF;
  TColorValue ColorLine = 0;
  TColorValue ColorMarker = 0x0000FF;
  std::int32_t MarkerID = 1;
  std::int32_t LineWidth = 1;
  TColorValue ColorBAR = 0x00FF00;
};

// A box of cell indices: first and last along X, Y, Z; an upper bound 0 is the last cell of its
// axis (all 0: the whole grid).
struct TIndexBox {
  std::int32_t IXmin = 0, IXmax = 0, IYmin = 0, IYmax = 0, IZmin = 0, IZmax = 0;
};

// The arrows of the vector window (section VECTOR); the zoom box and the flags are not stored.
struct TVectorOptions : TIndexBox {
  std::int32_t TypeColor = 0;  // 0 colour, 1 black and white, 2 from ColorMin to ColorMax
  TColorValue ColorMin = 0xFF0000;
  TColorValue ColorMax = 0x0000FF;
  float LenMaxVector = 0;  // 0 or less: the arrow object chooses; stored as 0
  std::int32_t StepX = 1, StepY = 1, StepZ = 1;
  bool OneScale = false;
  bool OneLength = false;
};

// The coloured field of the field window (section Contour); the zoom box and OneRange are not
// stored.
struct TContourOptions : TIndexBox {
  TColorValue ColorMin = 0xFF0000;
  TColorValue ColorMax = 0x0000FF;
  std::int32_t Scale = 100;   // relief height in percent
  std::int32_t NoColor = -2;  // -1 full colour, -2 sixteen colours, -3 grey, n >= 0 n colours
  bool OneRange = false;
};

// The surface plots (section SurFace); RatioXY is not stored.
struct TSurfaceOptP {
  TColorValue ColorBack = 0xFFFFFF;
  TColorValue ColorAxe = 0;
  TColorValue ColorUpper = 0xFFFFFF;
  TColorValue ColorLower = 0x808080;
  TColorValue ColorLine = 0;
  float ViewPhi = 45, ViewTeta = 45, ViewRho = 10000;
  bool isAxes = true;
  bool isProportionXY = false;
  float RatioXY = 1;
  QString FormatAxeX = "%6.2f", FormatAxeY = "%6.2f", FormatAxeZ = "%6.2f";
  gui::TKFont FontAxe;  // "Ms Sans Serif"
};

struct TPostSettings {
  // Every field at the default of a fresh installation.
  TPostSettings();

  // Edition texts (SelectEdition).
  QString EditionTitle, EditionVersion, EditionNotice, EditionLink, ProgramCaption;

  gui::TKFont DialogFont;  // every dialog: "Tahoma"
  gui::TKFont EditFont;    // viewing and editing texts: "Lucida Console"
  TGraphSettings GraphSettings;
  gui::TKFont TableFont;           // "Tahoma"
  QString TableFormat = "%12.5g";  // at most 10 characters

  // Patch types 1..42: name, class, sub-index, colour (silver) and transparency flag.
  scene::TPatchTypes PatchTypes;
  float AlfaColor = 1;               // opacity of transparent patches
  TColorValue ColorEdge = 0xFFFFFF;  // patch edges

  // The scene colours (section GL_COLOR) and the scene font (section GL-COLOR).
  TColorValue ColorBack = 0;
  TColorValue ColorDomain = 0xC0C0C0;
  TColorValue ColorX = 0x0000FF, ColorY = 0x008000, ColorZ = 0xFF0000;
  TColorValue ColorProbeUP = 0x000080, ColorProbeDOWN = 0xFFFFFF;
  TColorValue ColorGrid = 0xFFFFFF;
  TColorValue ColorFlowCV = 0xFF0000, ColorStructCV = 0xC0C0C0, ColorPorousCV = 0x00FFFF;
  TColorValue ColorVof = 0x808080, ColorVofEdge = 0x800000;
  gui::TKFont SceneFont;  // "Arial", yellow

  TVectorOptions VectorOptions;
  TContourOptions ContourOptions;
  TSurfaceOptP SurfaceOptP;
  bool DrawDomainFrame = true;  // not stored

  // The camera of the open case (its .cam file); FlagSet false: the scenes keep their own view.
  scene::TCameraRecord CaseCamera;
};

// A stored integer (or colour) of a settings record: its ini key and its field.
template <class R>
struct TIntKey {
  const char* Key;
  std::int32_t R::*Field;
};
// The scene colours in their stored order (section GL_COLOR); a colour scheme holds the first
// eleven (not ColorVof, ColorVofEdge).
extern const std::array<TIntKey<TPostSettings>, 13> kSceneColourKeys;

// The edition texts from ExVersion of the suite configuration: the partner edition's version
// when it is the partner code (exactly), else the own edition's texts.
void SelectEdition(TPostSettings& s, const gui::KvInstall& install);

// Creates the fonts and reads every stored setting from the storage's ini file (defaults for
// what is missing or no number); the values that are not stored start at their fixed values.
// The storage's section is kept.
void LoadPostSettings(gui::KvFormStorage& storage, TPostSettings& s);
// Writes every stored setting; the storage's section is kept.
void SavePostSettings(gui::KvFormStorage& storage, const TPostSettings& s);

}  // namespace fieldscope
