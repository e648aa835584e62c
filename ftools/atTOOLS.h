// Start-up state of every console program: operating-system rules, folder delimiter,
// install folder and message-catalogue language; command-line options and paths.
#pragma once

#include <string>
#include <string_view>

namespace ft {

struct Tools {
  std::string os = "linux";  // "win" or "linux"
  char dl = '/';             // folder delimiter of the running rules
  std::string pathkvor;      // install folder, always ending with dl after initutil
  std::string lang = "ru";   // language code of the message catalogue
  bool win() const { return os == "win"; }
};

// The program's one start-up state. Programs call initutil() first; tests install their own
// state with ToolsScope.
Tools& tools();

class ToolsScope {
 public:
  explicit ToolsScope(const Tools& t);
  ~ToolsScope();
  ToolsScope(const ToolsScope&) = delete;
  ToolsScope& operator=(const ToolsScope&) = delete;

 private:
  Tools saved_;
};

}  // namespace ft
