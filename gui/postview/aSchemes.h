// The colour schemes (.cgl, chosen by the user), the case cameras (<case>.cam next to the grid
// file) and the routines that hand the settings to the scene and its patch objects.
#pragma once

#include <QString>

#include "gui/common/IniText.h"
#include "gui/postview/aPostSettings.h"
#include "gui/scene/aCompilePatch.h"
#include "gui/scene/aGContour.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGVector.h"

namespace fieldscope {

// The patch types' colours and flags, AlfaColor, the eleven scene colours, the scene font and
// the end colours and kinds of the arrows and the contours, from the scheme file. A missing
// key gives the patch type silver, its flag and AlfaColor unchanged, a scene colour unchanged,
// the font "Ms Sans Serif" (ReadIniFont), TypeColor 0, ColorMin blue, ColorMax red, NoColor 0.
void LoadColorScheme(const QString& fileName, TPostSettings& s);
// The four sections of a scheme (other sections of an existing file stay); false when the
// file cannot be written.
bool SaveColorScheme(const QString& fileName, const TPostSettings& s);

// The case camera (the other keys only when FlagSet is 1) and, in any case, the zoom boxes of
// the arrows and the contours.
void LoadCameraSettings(const QString& fileName, TPostSettings& s);
// Nothing while the camera's FlagSet is false; otherwise the three sections. False when the
// file cannot be written.
bool SaveCameraSettings(const QString& fileName, const TPostSettings& s);
// The default camera (FlagSet false); IsPerspective keeps its value.
void SetDefaultCamera(scene::TCameraRecord& camera);

// Slot k takes the colour of patch type k (alpha 1) and its flag; the object AlfaColor and the
// edge colour ColorEdge.
void ApplyPatchColors(const TPostSettings& s, scene::TAGPatch& patches);
void ApplyCompilePatchColors(const TPostSettings& s, scene::TACompilePatch& patches);
// Background, domain frame, axis and probe colours and the scene font with its colour.
void ApplySceneStyle(const TPostSettings& s, scene::TAGLScene& scene);
// The arrows take TypeColor and the end colours, the steps, the zoom box, LenMaxVector (0 or
// less: their automatic length) and OneLength.
void ApplyVectorSettings(const TPostSettings& s, scene::TAGVector& vectors);
// The contour takes Scale (the relief height), the end colours with NoColor, the zoom box.
void ApplyContourSettings(const TPostSettings& s, scene::TAGContour& contour);

// A font as the six keys <prefix>.Name, .Size, .CharSet, .Color, .Bold, .Italic of the section.
void WriteIniFont(const gui::TKFont& font, gui::IniText& ini, const QString& section,
                  const QString& prefix);
// Missing keys: "Ms Sans Serif", size 10, character set 204, colour 0, neither bold nor italic.
void ReadIniFont(gui::TKFont& font, const gui::IniText& ini, const QString& section,
                 const QString& prefix);

}  // namespace fieldscope
