// The texts by which casewright names itself: its own edition's or, when the suite
// configuration's ExVersion holds the partner edition code, the partner edition's.
#pragma once

#include <string>

#include "gui/common/kvConfig.h"

namespace cw {

struct TEditionTexts {
  std::string AppName;        // the About box title
  std::string AppVersion;     // after "Версия " in the About box
  std::string AppNotice;      // the notice line of the About box
  std::string AppContact;     // the About box link; none
  std::string CaptionPrefix;  // the main-window caption before the file name
  std::string HeaderName;     // the program name of the header comments of written files
};

// The edition texts for the install (the own edition's when its etc/kvor.kcfg is missing or
// has no ExVersion).
TEditionTexts SetVersionTexts(const gui::KvInstall& install);

}  // namespace cw
