/*
 * Builds a statement whose fixed start opens the bracket and quote closed after the name.
 */
#include "casefile/validinfo.h"

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace cf {

std::string validInfoLine(std::string_view name, double value) {
  return std::string(kValidStatement) + ft::trimr(name) + "\")=" + ft::fwrite("(1pe12.5)", {value});
}

}  // namespace cf
