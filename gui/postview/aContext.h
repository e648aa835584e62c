// fieldscope's program context: the state its windows share, held in one place so that a test
// builds a fresh one. CurrentDoc is the one opened case (none before the first opening); the
// main window replaces it when another case is opened.
#pragma once

#include <memory>

#include "gui/common/aUtil.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/aPostSettings.h"

namespace fieldscope {

struct TFieldscopeContext {
  gui::TDebugState Debug;
  TPostSettings Settings;
  std::unique_ptr<TADoc> CurrentDoc;
};

}  // namespace fieldscope
