// scriptplot's interpreter: the command-file language without frames, includes or compared
// values, with logarithmic axes, the line width and bar graphs; the whole file run once.
#pragma once

#include <string>

#include "gui/viewers/aScriptCore.h"

namespace scriptplot {

class TAScript : public viewers::TScriptCore {
 public:
  TAScript();
  // The file's lines (includes are not expanded); false when it is missing or holds none.
  bool LoadScript(const std::string& fileName, const std::string& baseDir);
  // Every statement from the start; a failing one stops the run with ErrorText set.
  void RunCommands();

 private:
  bool RunStatement();
};

}  // namespace scriptplot
