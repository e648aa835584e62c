#include "casefile/typedopen.h"

#include "ftools/atFile.h"

namespace cf {

bool openInputFile(os::Unit& u, const std::string& name, bool binary) {
  u.close();
  if (ft::checkinputfile(name) != ft::InputFileKind::Regular) return false;
  return binary ? u.open_binary(name, os::OpenStatus::Old) : u.open_text_input(name);
}

int openTypedInput(os::Unit& u, const std::string& name, std::string_view tag) {
  if (!openInputFile(u, name, true)) return 0;
  std::string kind;
  const bool read = ft::atreadchar(u, kind, ft::kAtHeaderLen, true);
  u.close();
  if (!read) return 0;
  for (const bool isbin : {true, false}) {
    if (!ft::atheaderis(kind, tag, isbin)) continue;
    const bool opened = isbin ? u.open_binary(name, os::OpenStatus::Old) : u.open_text_input(name);
    return opened ? (isbin ? 1 : 2) : 0;
  }
  return 0;
}

}  // namespace cf
