// End-to-end runs of casebuild on the files a case names and the files it writes: macro-sub
// files found by the file-name rules, inputs that are no regular files, an input too large to
// read, and folders or links in the place of an output (test catalogue: "C<N>").
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "compile/coIO.h"
#include "ftools/tests/casebuild_run.h"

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

namespace {

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderfiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = cbtest::readbytes(e.path());
  return files;
}

}  // namespace

// The outputs of a compile are written under ".tmp" names and put in place when the compile
// ends: a recompile that stops with an error (late, after the grid file, or on a full disk,
// which a file-size limit stands for) leaves every file of the earlier compiled case as it was
// and no ".tmp" file; the listing tells of the failed compile. A compile that ends well puts
// its whole case in place.
TEST(CasebuildFiles, AFailedRecompileLeavesTheEarlierCaseWhole) {
  const std::string box = cbtest::readbytes(fs::path(KV_TESTDATA) / "casebuild" / "box.k");
  const std::string main = "TypeMesh = 3\n";
  const auto variant = [&](const std::string& mainlines, const std::string& bounds) {
    std::string k = box;
    k.replace(k.find(main), main.size(), main + mainlines);
    return k + bounds;
  };
  const std::string vtk = "IsSaveVTKgrid = T\nIsSaveVTKRES = T\n";
  const std::string ulimit = "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"";
  const struct {
    const char* name;
    std::string kfile;  // the recompiled K-file
    bool full;          // on a disk that holds 1 KB a file
    const char* error;  // the end of an error's line
  } cases[] = {
      {"late error", variant(vtk, "COEF(\"Nope.P\") = 1\n"), false,
       ": SOURCE: C82, Patch \"Nope\""},
      {"full disk", variant(vtk, ""), true, ": C76 \"box.kgr\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("outputs_kept");
    sb.file("box.k", variant(vtk, ""));
    ASSERT_EQ(sb.run({"box.k", "-nologo", "-list", "-p:2"}).rc, 2);
    std::map<std::string, std::string> before = folderfiles(sb.work());
    for (const char* f : {"box.kid", "box.kgr", "box.kphi", "box.kgeo", "box.cord", "box.upar",
                          "box.kvtk", "box_cells.vtk"})
      EXPECT_TRUE(before.contains(f)) << f;
    sb.file("box.k", c.kfile);
    const Lines args = {"box.k", "-nologo", "-list", "-p:2"};
    Lines argv = {"/bin/sh", "-c", ulimit, std::string(KV_BIN) + "/casebuild"};
    argv.insert(argv.end(), args.begin(), args.end());
    const Result r =
        c.full ? sb.spawn(argv, {"KVOR7QT=" + sb.inst().string() + "/"}, false) : sb.run(args);
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    EXPECT_EQ(std::count_if(r.findings.begin(), r.findings.end(),
                            [&](const std::string& l) {
                              return l.starts_with("Error: ") && l.ends_with(c.error);
                            }),
              1)
        << ::testing::PrintToString(r.findings);
    std::map<std::string, std::string> after = folderfiles(sb.work());
    for (const auto& [name, bytes] : after) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    for (const char* f : {"box.k", "box.kclst"}) before.erase(f), after.erase(f);
    EXPECT_EQ(after, before);
    if (!c.full) {
      const Lines lst = cbtest::readlines(sb.work() / "box.kclst");
      ASSERT_FALSE(lst.empty());
      EXPECT_EQ(lst.back(), "RetCode= 8");
    }
  }
  // a compile that ends well replaces the case whole, and takes away what it does not make
  Sandbox sb("outputs_replaced");
  sb.file("box.k", variant(vtk, ""));
  ASSERT_EQ(sb.run({"box.k", "-nologo", "-p:2"}).rc, 2);
  sb.file("box.k", box);
  ASSERT_EQ(sb.run({"box.k", "-nologo"}).rc, 2);
  for (const char* f : {"box.upar", "box.kvtk"}) EXPECT_FALSE(fs::exists(sb.work() / f)) << f;
  for (const auto& [name, bytes] : folderfiles(sb.work())) EXPECT_FALSE(name.ends_with(".tmp"));
  EXPECT_EQ(cbtest::readbytes(sb.work() / "box.kid").find("ISSAVEVTKRES,0,T"), std::string::npos);
}
