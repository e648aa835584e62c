#include "gui/preproc/model/EditionTexts.h"

namespace cw {

TEditionTexts SetVersionTexts(const gui::KvInstall& install) {
  TEditionTexts t;
  t.AppName = "Препроцессор Kvor casewright";
  t.AppVersion = "3.00";
  t.AppNotice = "© 1985-2023";
  t.CaptionPrefix = "Препроцессор casewright:";
  t.HeaderName = "casewright";
  // The partner edition differs in its version only.
  if (!install.InstallDir.isEmpty() && gui::ReadExVersion(install) == gui::kPartnerEditionCode)
    t.AppVersion = "2.01";
  return t;
}

}  // namespace cw
