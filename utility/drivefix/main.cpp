/*
 * Starts DrivefixMain with the arguments and the current folder.
 */
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "utility/drivefix/drivefix.h"

int main(int argc, char** argv) {
  std::error_code ec;
  // On failure the path is empty, which DrivefixMain treats as no drive.
  const std::string here = std::filesystem::current_path(ec).string();
  return drivefix::DrivefixMain(std::vector<std::string>(argv + 1, argv + argc), here);
}
