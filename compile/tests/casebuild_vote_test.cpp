// The refinement's settled vote (the ray ends, one vote per leaf) against its plain vote (every
// leaf over every ray through it, in each step): every example and every K-file of the compile
// fixtures and of the fuzz seeds is compiled in-process with each, and every file the two
// compiles write must be the same byte for byte (the elapsed times of the listing aside).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/comain.h"
#include "ftools/atStop.h"

namespace {

namespace fs = std::filesystem;

// The text of a file with every ", time=" field of a line cut off.
std::string withouttimes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string mark = ", time=";
  for (std::size_t k = s.find(mark); k != std::string::npos; k = s.find(mark, k + 1)) {
    const std::size_t e = s.find('\n', k);
    s.erase(k + mark.size(), (e == std::string::npos ? s.size() : e) - k - mark.size());
  }
  return s;
}

// Every file under dir by its path relative to dir.
std::map<std::string, std::string> filesof(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = withouttimes(e.path());
  return out;
}

// The case's folder copied to dir and its K-file compiled there in-process with the vote.
void compile(const fs::path& kfile, const fs::path& dir, bool PlainVote) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(kfile.parent_path(), dir, fs::copy_options::recursive);
  fs::create_directories(dir / "exezz");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto c = std::make_unique<co::CoContext>();
  c->set.args = {kfile.filename().string(), "-nologo", "-list"};
  c->us.refi.PlainVote = PlainVote;
  testing::internal::CaptureStdout();
  try {
    co::coMain(*c);
  } catch (const ft::StopError&) {
  }
  testing::internal::GetCapturedStdout();
  fs::current_path(here);
}

// The K-files: the examples, the compile fixtures and the fuzz seeds.
std::vector<fs::path> kfiles() {
  const fs::path src = fs::path(KV_TESTDATA).parent_path();
  std::vector<fs::path> out;
  for (const fs::path& dir : {src / "examples", src / "testdata", src / "fuzz" / "hydrocore_seeds"})
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".k" &&
          e.path().string().find("/testdata/install/") == std::string::npos)
        out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CasebuildVote, TheSettledVoteWritesTheFilesOfThePlainVote) {
  const fs::path root = fs::temp_directory_path() / ("casebuild_vote_" + std::to_string(getpid()));
  const std::vector<fs::path> cases = kfiles();
  ASSERT_GE(cases.size(), 30u);
  int grids = 0;
  for (const fs::path& k : cases) {
    SCOPED_TRACE(k.string());
    compile(k, root / "plain", true);
    compile(k, root / "settled", false);
    const auto plain = filesof(root / "plain"), settled = filesof(root / "settled");
    std::vector<std::string> names, differ;
    for (const auto& [name, text] : plain) {
      names.push_back(name);
      const auto it = settled.find(name);
      if (it == settled.end() || it->second != text) differ.push_back(name);
      if (name.ends_with(".kgr")) ++grids;
    }
    EXPECT_EQ(plain.size(), settled.size());
    EXPECT_EQ(differ, std::vector<std::string>{});
  }
  // the grids of the octree cases were written and compared
  EXPECT_GE(grids, 20);
  fs::remove_all(root);
}

}  // namespace
