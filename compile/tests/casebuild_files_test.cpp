// End-to-end runs of casebuild on the files a case names and the files it writes: macro-sub
// files found by the file-name rules, inputs that are no regular files, an input too large to
// read, and folders or links in the place of an output (test catalogue: "C<N>").
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "compile/coIO.h"
#include "compile/tests/casebuild_run.h"

using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

// The default K-file with lines after Used(P) of [PHI Variables]: the first is line 10.
std::string phi(const std::string& lines) {
  return cbtest::kfile({.phi = "Used(P)\n" + lines});
}

// A macro-sub block of case A that sets NoSubDomX of [Parall].
const std::string kBlock = "#case(A)\n[Parall]\nNoSubDomX = 3\n";

void fifo(const fs::path& p) {
  ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
}

}  // namespace

// The entry's file is tried as written, then in lower case, then without regard to letter case
// in the etc folder; the install folder's own name (here with capitals) is never changed.
TEST(CasebuildFiles, MacroSubFileByTheFileNameRules) {
  const struct {
    const char* entry;
    const char* file;
  } cases[] = {
      {"MyLib", "MyLib.km"},  // as written
      {"MyLib", "mylib.km"},  // lower case
      {"MyLib", "MYLIB.KM"},  // letter case ignored
      {"mylib", "MyLib.KM"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    Sandbox sb("MacroSub_Case");
    cbtest::writefile(sb.inst() / "etc" / k.file, kBlock);
    sb.file("case.k", "[Macro Sub]\n" + std::string(k.entry) + "(A)\n" + cbtest::kfile());
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, (Lines{"case.k :"}));
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    ASSERT_GE(kid.size(), 3u);
    EXPECT_EQ(kid[2], "NOSUBDOMX,0,3");
  }
}

// An input that is no regular file (a device, a FIFO, a link to either) is never opened: the
// compile ends at once with the message of a missing file. A text input larger than the limit
// is not read either.
TEST(CasebuildFiles, InputsThatAreNoRegularFiles) {
  const struct {
    const char* name;
    std::function<void(const Sandbox&)> make;
    std::string kfile;
    Lines out;
  } cases[] = {
      {"table_device",
       {},
       phi("Init(\"P\") = MyTable(X, FILE:/dev/zero)\n"),
       {"case.k(10) : {PHI Variables}: C153 <inst>/property//dev/zero"}},
      {"table_fifo",
       [](const Sandbox& sb) { fifo(sb.work() / "pipe.tab"); },
       phi("Init(\"P\") = MyTable(X, FILE:pipe.tab)\n"),
       {"case.k(10) : {PHI Variables}: C153 <inst>/property/pipe.tab"}},
      {"macrosub_fifo",
       [](const Sandbox& sb) { fifo(sb.inst() / "etc" / "fifo.km"); },
       "[Macro Sub]\nfifo(A)\n" + cbtest::kfile(),
       {"case.k : C63 \"fifo\""}},
      {"macrosub_device_link",
       [](const Sandbox& sb) { fs::create_symlink("/dev/zero", sb.inst() / "etc" / "zero.km"); },
       "[Macro Sub]\nzero(A)\n" + cbtest::kfile(),
       {"case.k : C63 \"zero\""}},
      {"macrosub_folder",
       [](const Sandbox& sb) { fs::create_directories(sb.inst() / "etc" / "dir.km"); },
       "[Macro Sub]\ndir(A)\n" + cbtest::kfile(),
       {"case.k : C63 \"dir\""}},
      // a sparse file: its size is past the limit, its blocks are never written
      {"table_too_large",
       [](const Sandbox& sb) {
         cbtest::writefile(sb.work() / "big.tab", "");
         fs::resize_file(sb.work() / "big.tab", co::kMaxTextInputBytes + 1);
       },
       phi("Init(\"P\") = MyTable(X, FILE:big.tab)\n"),
       {"case.k(10) : {PHI Variables}: Input file larger than 256 MB: \"big.tab\""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox sb(k.name);
    if (k.make) k.make(sb);
    sb.file("case.k", k.kfile);
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.out, sb.console(cbtest::marked(k.out, 8)));
  }
}

TEST(CasebuildFiles, LinksToRegularFilesAreRead) {
  Sandbox sb("links");
  cbtest::writefile(sb.root() / "elsewhere" / "lib.km", kBlock);
  cbtest::writefile(sb.root() / "elsewhere" / "cp.tab", "1\n5 6\n");
  fs::create_symlink(sb.root() / "elsewhere" / "lib.km", sb.inst() / "etc" / "linked.km");
  fs::create_symlink(sb.root() / "elsewhere" / "cp.tab", sb.work() / "cp.tab");
  sb.file("case.k", "[Macro Sub]\nLinked(A)\n" + phi("Init(\"P\") = MyTable(X, FILE:cp.tab)\n"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  ASSERT_GE(kid.size(), 3u);
  EXPECT_EQ(kid[2], "NOSUBDOMX,0,3");
  const Lines phivars = cbtest::section(kid, "[PHI VARIABLES]");
  const auto at = std::find(phivars.begin(), phivars.end(), "INIT,1,4");
  ASSERT_NE(at, phivars.end());
  EXPECT_EQ(*(at + 3), "5.00000,6.00000");
}

// A folder in the place of an output is never removed: the compile stops with the message of
// an output that cannot be made.
TEST(CasebuildFiles, FolderInThePlaceOfAnOutput) {
  const struct {
    const char* folder;
    Lines args;
    const char* message;
  } cases[] = {
      {"out.err", {"-err:out.err"}, " : C58"},
      {"t.kclst", {"-list"}, " : C58"},
      {"t.kid", {}, " : C58"},
      {"t.kphi", {}, " : C76 .kphi"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.folder);
    Sandbox sb("output_folder");
    sb.file("case.k", cbtest::kfile());
    fs::create_directory(sb.work() / k.folder);
    Lines args = {"case.k", "-nologo"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    const Result r = sb.run(args);
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.out.empty());
    const std::string& last = r.out.back();
    EXPECT_EQ(last.substr(last.find(" : ")), k.message);
    EXPECT_TRUE(fs::is_directory(sb.work() / k.folder));
  }
}

// An output that is a link is replaced by the new file; the file it pointed to stays as it was.
TEST(CasebuildFiles, LinkInThePlaceOfAnOutput) {
  Sandbox sb("output_link");
  sb.file("case.k", cbtest::kfile());
  sb.file("keep.txt", "keep\n");
  fs::create_symlink(sb.work() / "keep.txt", sb.work() / "t.kid");
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(cbtest::readlines(sb.work() / "keep.txt"), Lines{"keep"});
  EXPECT_FALSE(fs::is_symlink(sb.work() / "t.kid"));
  EXPECT_EQ(cbtest::readlines(sb.work() / "t.kid").front(), "[PARALL]");
}
