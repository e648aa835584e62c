#include "os/atMap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(MappedFile, TheBytesOfARegularFileOnly) {
  const fs::path dir = fs::temp_directory_path() / ("kvmap_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bytes = std::string("ab\0cd", 5) + std::string(10000, 'x');
  std::ofstream(dir / "f", std::ios::binary) << bytes;
  std::ofstream(dir / "empty", std::ios::binary).flush();
  os::MappedFile m;
  ASSERT_TRUE(m.open((dir / "f").string()));
  EXPECT_EQ(std::string(m.data(), m.size()), bytes);
  // an empty file, a folder and a missing file are not mapped (and leave nothing mapped)
  for (const char* name : {"empty", ".", "missing"}) {
    EXPECT_FALSE(m.open((dir / name).string())) << name;
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.size(), 0u);
  }
  fs::remove_all(dir);
}

}  // namespace
