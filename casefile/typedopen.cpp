/*
 * Opens inputs only after the file kind has been checked, and lets the file's first bytes decide
 * between binary and text. openTypedInput probes the header through openInputFile, then opens the
 * file again in the form that matched.
 */
#include "casefile/typedopen.h"

#include <cstdio>
#include <filesystem>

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
  // The probe has moved past the header, so the unit is closed and reopened to stand at the start
  // again.
  u.close();
  if (!read) return 0;
  for (const bool isbin : {true, false}) {
    if (!ft::atheaderis(kind, tag, isbin)) continue;
    const bool opened = isbin ? u.open_binary(name, os::OpenStatus::Old) : u.open_text_input(name);
    return opened ? (isbin ? 1 : 2) : 0;
  }
  return 0;
}

std::int64_t bytesLeft(os::Unit& u) {
  const long at = std::ftell(u.file());
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(u.name(), ec);
  // Tested before the subtraction, which is unsigned and would wrap if the position lay beyond the
  // end.
  if (at < 0 || ec || size < static_cast<std::uintmax_t>(at)) return -1;
  return static_cast<std::int64_t>(size - static_cast<std::uintmax_t>(at));
}

}  // namespace cf
