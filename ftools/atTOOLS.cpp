#include "ftools/atTOOLS.h"

namespace ft {

Tools& tools() {
  static Tools t;
  return t;
}

ToolsScope::ToolsScope(const Tools& t) : saved_(tools()) { tools() = t; }
ToolsScope::~ToolsScope() { tools() = saved_; }

}  // namespace ft
