// The program-wide state of casewright's case model: the case-changed flag, the folder of the
// open K-file and the domain box, which every value and list object of the case reads or sets.
// One ModelState lives in the program's context (CaseContext) and is handed to every value and
// list object when it is made; a test makes a fresh one.
#pragma once

#include <QDateTime>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "gui/common/kvConfig.h"
#include "gui/preproc/model/EditionTexts.h"
#include "gui/preproc/model/Ports.h"

namespace cw {

class TAVariant;

struct ModelState {
  explicit ModelState(UserNotifier& notifier, bool isLinux = true)
      : Notifier(&notifier), IsLinux(isLinux) {}

  bool ProjectChanged = false;  // the open case differs from its K-file
  // The folder of the loaded K-file with the rules' delimiters and a final one; letter case as
  // given. Empty before a file is loaded.
  std::string ProjectDir;
  // Origin x, y, z and extent x, y, z of the domain in grid coordinates.
  std::array<float, 6> DomainBox{};
  UserNotifier* Notifier;  // the boxes of the model (not owned)
  bool IsLinux;            // the Linux rules: file names compare exactly
  // Opens the variant dialog on a value (made, run modally and freed); set by the dialogs at
  // start, empty without them.
  std::function<void(TAVariant&)> EditVariant;
};

// The ProjectDir of a loaded K-file: its folder with the rules' delimiters and a final one,
// letter case as given ("" for a bare file name).
std::string ProjectDirOf(const std::string& kfile, bool isLinux);

// The clock of the header comments of written files.
using HeaderClock = std::function<QDateTime()>;

// The model's part of casewright's program context: the state above, the install folder and
// its rules, the clock of file headers and the edition texts.
struct CaseContext {
  CaseContext(UserNotifier& notifier, const gui::KvInstall& install);

  gui::KvInstall Install;
  ModelState State;
  HeaderClock Clock;  // the current local time unless a test sets another
  TEditionTexts EditionTexts;

  std::string InstallDir() const { return Install.InstallDir.toStdString(); }
  // "<install folder><folder><delimiter><name>".
  std::string InstallFile(const char* folder, const char* name) const;
};

// Whether the texts are equal but for the letter case of ASCII letters (the comparison of
// identifiers and material names).
bool SameAsciiCase(std::string_view a, std::string_view b);
// Whether text begins with word, ASCII letter case aside (the kind words casebuild takes by
// their first letters: Virt..., Zone...).
bool SameAsciiPrefix(std::string_view text, std::string_view word);

// The date and time of a header comment: the short date and long time of the Russian
// settings, "28.12.2026 10:48:16".
std::string HeaderStamp(const QDateTime& t);

}  // namespace cw
