#include "gui/viewers/spScript.h"

namespace scriptplot {

TAScript::TAScript() {
  ShortLogical = true;
  TableLeastTwo = true;
}

bool TAScript::LoadScript(const std::string& fileName, const std::string& baseDir) {
  BaseDir = baseDir;
  Lines.clear();
  NextLine = 0;
  if (!LoadLines(fileName) || Lines.empty()) return false;
  FileName = fileName;
  return true;
}

void TAScript::RunCommands() {
  SetFontParams(GraphFont, "Lucida Console", 12, 0);
  ColorBack = viewers::kInfoBk;
  ColorAxis = 0;
  LineWidth = 2;
  Graphs.clear();
  Title.clear();
  ErrorText.clear();
  NextLine = 0;
  while (ReadStatement())
    if (!RunStatement()) return;
}

bool TAScript::RunStatement() {
  if (bool ok = false; RunShared(ok)) return ok;
  if (Name == "islogaxisx" || Name == "islogaxisy") {
    // A value that is no logical one makes the axis linear; its message stays set until the
    // next argument parser succeeds, and is reported only when the run ends on it.
    bool log = false;
    if (!LogicalArg(0, log)) log = false;
    (Name == "islogaxisx" ? LogX : LogY) = log;
    return true;
  }
  if (Name == "linewidth") return IntArg(0, LineWidth);
  if (Name == "addbar") return addgraph(true);
  return UnknownStatement();
}

}  // namespace scriptplot
