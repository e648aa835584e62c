// fieldscope's program context: the state its windows share, held in one place so that a test
// builds a fresh one. CurrentDoc is the one opened case (none before the first opening); the
// main window replaces it when another case is opened. The About box, the progress window and
// the camera dialog are made once at start.
#pragma once

#include <memory>

#include "gui/common/aUtil.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/aPostSettings.h"

namespace gui {
class TAboutBox;
class TAProcessControl;
class TCameraDialog;
}  // namespace gui

namespace fieldscope {

struct TFieldscopeContext {
  gui::TDebugState Debug;
  TPostSettings Settings;
  std::unique_ptr<TADoc> CurrentDoc;
  // The program's windows made at start after the main window (none in a test that needs none).
  gui::TAboutBox* AboutBox = nullptr;
  gui::TAProcessControl* Progress = nullptr;
  gui::TCameraDialog* CameraDialog = nullptr;
};

}  // namespace fieldscope
