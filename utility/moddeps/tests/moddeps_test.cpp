// moddeps run as a program on small folders of sources: the fragment, the settings lines, the
// errors, and a make run that includes the fragment.
#include "utility/moddeps/moddeps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;
using tooltest::readfile;
using tooltest::writefile;

// FragmentTable expects these three lines first in the fragment. In its case "nomodules" they are
// the whole file.
const std::string kHead =
    "#===============================================\n"
    "# moddeps: Add GNUMake command lines (generated)\n"
    "#===============================================\n";
// Two lines suffice, because the closing rule of kHead doubles as the upper border of this
// heading. The "2)" heading brings its own upper rule.
const std::string kModHead =
    "# 1) *.mod command\n"
    "#=============================================\n";
const std::string kObjHead =
    "#=============================================\n"
    "# 2)  *.obj command\n"
    "#=============================================\n";

// The console text of a run up to the end of its settings. dir must come with its trailing
// delimiter, since delim fills the PathDelim line alone; compile is a finished block with its own
// line ends, so it can stand for one command, several or none.
std::string settings(const std::string& dir, const std::string& depfile, const std::string& compile,
                     char delim) {
  return " moddeps: Kvor Fortran 90 Dependent utility, ver. 1.3\n"
         "  SourceDir:\"" +
         dir + "\"\n  DepFile  :\"" + depfile + "\"\n" + compile + "  PathDelim:\"" +
         std::string(1, delim) + "\"\n";
}
// A single command given by default or with -c: stands on the label's line, while commands from a
// file are listed below the label, as CompileCommandFile expects.
std::string onecommand(const std::string& c) {
  return "    Compile:\"" + c + "\"\n";
}
// The same command text appears after a tab as the recipe of an object rule.
const std::string kDefaultCompile = onecommand("@$(for) $(for_opt) $<");

// Puts the sources in src below a fresh folder and returns the folder above it, where the runs
// start. With no files src still exists, but empty.
fs::path folder(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& files) {
  const fs::path d = tooltest::scratch(name);
  fs::create_directories(d / "src");
  for (const auto& [file, text] : files) writefile(d / "src" / file, text);
  return d;
}

// Relative names in args, and the default depf90.kdep, are resolved in dir. kvoros chooses the
// rules of the system: "win" makes the path delimiter a backslash.
tooltest::Run moddeps(const fs::path& dir, const std::vector<std::string>& args,
                      const std::string& kvoros = "") {
  return tooltest::run("moddeps", dir, args, kvoros);
}

TEST(Moddeps, FixtureFragmentAndSettingsLines) {
  const fs::path d = tooltest::scratch("fixture");
  // Without options fs::copy creates the target folder and takes the files directly in the source
  // folder, not those of subfolders.
  fs::copy(fs::path(KV_TESTDATA) / "moddeps" / "src", d / "src");
  const tooltest::Run r = moddeps(d, {"-sd:src"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, settings("src/", "depf90.kdep", kDefaultCompile, '/'));
  EXPECT_EQ(readfile(d / "depf90.kdep"),
            readfile(fs::path(KV_TESTDATA) / "moddeps" / "depf90.kdep"));
}

// Modules defined in m.f90 and used by the sources named in the case.
const std::string kThree =
    "module alpha\nend module\nmodule beta\nend module\nmodule gamma\nend module\n";

// Compares the whole fragment, so a rule too many, a different order or a missing blank line fails
// as well as a wrong rule.
TEST(Moddeps, FragmentTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string fragment;  // after the three header lines
  };
  // The second use carries an only list, which must not end up in the prerequisite: "beta, only:
  // x" gives beta.mod.
  const std::string uses3 = "subroutine s\nuse alpha\nuse beta, only: x\nuse gamma\nend\n";
  // One rule for each module, in the order of definition. The module file hangs on the source and
  // on the object, so make compiles the object first and the recipe has nothing to do but echo.
  const std::string modrules3 =
      "$(mod_dir)/alpha.mod :  $(src_dir)/m.f90 $(obj_dir)/m.obj\n\t@echo Check MOD file: alpha\n\n"
      "$(mod_dir)/beta.mod :  $(src_dir)/m.f90 $(obj_dir)/m.obj\n\t@echo Check MOD file: beta\n\n"
      "$(mod_dir)/gamma.mod :  $(src_dir)/m.f90 $(obj_dir)/m.obj\n\t@echo Check MOD file: "
      "gamma\n\n";
  // Ends before the recipe, which the case appends. Each prerequisite but the last is followed by
  // a backslash, since a continuation after the last would swallow the recipe line.
  const std::string objrule3 =
      "$(obj_dir)/u.obj :  $(src_dir)/u.f90 \\\n        $(mod_dir)/alpha.mod \\\n"
      "        $(mod_dir)/beta.mod \\\n        $(mod_dir)/gamma.mod\n";
  const std::string onemod = "module grid\nend module\n";
  const std::string useone = "subroutine s\n  use grid\nend\n";
  // "nocrossuse" keeps the second heading though no rule follows it, because no source defines
  // iso_c_binding. "extensions" shows that the text of -m and -c is lower-cased: MODX becomes modx
  // and GFortran becomes gfortran.
  const std::vector<Case> cases = {
      {"nomodules", {{"p.f90", "program p\nend\n"}, {"q.f", "      end\n"}}, {"-sd:src"}, ""},
      {"nocrossuse",
       {{"m.f90", kThree}, {"p.f90", "program p\nuse iso_c_binding\nend\n"}},
       {"-sd:src"},
       kModHead + modrules3 + kObjHead},
      {"threeuses",
       {{"m.f90", kThree}, {"u.f90", uses3}},
       {"-sd:src"},
       kModHead + modrules3 + kObjHead + objrule3 + "\t@$(for) $(for_opt) $<\n\n"},
      {"backslash",
       {{"g.f90", onemod}, {"s.f90", useone}},
       {"-sd:src", "-pd:\\"},
       kModHead +
           "$(mod_dir)\\grid.mod :  $(src_dir)\\g.f90 $(obj_dir)\\g.obj\n\t@echo Check MOD "
           "file: grid\n\n" +
           kObjHead +
           "$(obj_dir)\\s.obj :  $(src_dir)\\s.f90 \\\n        $(mod_dir)\\grid.mod\n"
           "\t@$(for) $(for_opt) $<\n\n"},
      {"extensions",
       {{"g.f90", onemod}, {"s.f90", useone}},
       {"-sd:src", "-o:o", "-m:MODX", "-c:@GFortran -c $<"},
       kModHead +
           "$(mod_dir)/grid.modx :  $(src_dir)/g.f90 $(obj_dir)/g.o\n\t@echo Check MOD "
           "file: grid\n\n" +
           kObjHead + "$(obj_dir)/s.o :  $(src_dir)/s.f90 \\\n        $(mod_dir)/grid.modx\n" +
           "\t@gfortran -c $<\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = folder(c.name, c.files);
    const tooltest::Run r = moddeps(d, c.args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readfile(d / "depf90.kdep"), kHead + c.fragment);
  }
}

// Covers the three states of a command file. One with lines replaces the default command, an empty
// one leaves the object rule without a recipe, and a missing one falls back to the default without
// an error.
TEST(Moddeps, CompileCommandFile) {
  const std::string rule = "$(obj_dir)/s.obj :  $(src_dir)/s.f90 \\\n        $(mod_dir)/grid.mod\n";
  struct Case {
    const char* name;
    const char* file;  // the command file's text; nullptr: no such file
    std::string compile;
    std::string recipe;
  };
  // In "two" the leading tab and the trailing blanks of the lines are dropped, and the recipe gets
  // a tab of its own. The capitals of GFortran stay, unlike those of a command given with -c.
  const std::vector<Case> cases = {
      {"two", "\t@echo $<\n@GFortran -c $< -o $@  \n",
       "    Compile:\n      \"@echo $<\"\n      \"@GFortran -c $< -o $@\"\n",
       "\t@echo $<\n\t@GFortran -c $< -o $@\n"},
      {"empty", "", "    Compile:\n", ""},
      {"missing", nullptr, kDefaultCompile, "\t@$(for) $(for_opt) $<\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = folder(std::string("cmd_") + c.name, {{"g.f90", "module grid\nend module\n"},
                                                             {"s.f90", "use grid\nend\n"}});
    // Tests the pointer and not the text: "" still writes a file, and that is what separates
    // "empty" from "missing".
    if (c.file) writefile(d / "Commands.txt", c.file);
    const tooltest::Run r = moddeps(d, {"-sd:src", "-@c:Commands.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, settings("src/", "depf90.kdep", c.compile, '/'));
    const std::string frag = readfile(d / "depf90.kdep");
    // Takes everything from the object rule to the end of the file, so the rule must come last. If
    // the rule is absent, find gives npos and substr throws std::out_of_range, which fails the
    // test.
    EXPECT_EQ(frag.substr(frag.find("$(obj_dir)/s.obj")), rule + c.recipe + "\n");
  }
}

TEST(Moddeps, FolderAndFileNamesKeepTheirCase) {
  // -sd: as typed, -df: with its last component lower-cased; the Windows rules write "\".
  const fs::path d = folder("names", {{"g.f90", "module grid\nend module\n"}});
  // The folder gets a capital so that a lower-cased -sd: would miss it on a file system that
  // distinguishes case.
  fs::rename(d / "src", d / "Src");
  // moddeps does not create the folder of the fragment, as FragmentThatCannotBeWrittenIsAnError
  // shows, so it must be there before the run.
  fs::create_directories(d / "Out");
  // Options are recognised with "/" or "-" in front and in capitals too.
  const tooltest::Run r = moddeps(d, {"/SD:Src", "-DF:Out/Deps.KDEP"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, settings("Src/", "Out/deps.kdep", kDefaultCompile, '/'));
  EXPECT_NE(readfile(d / "Out" / "deps.kdep").find("$(src_dir)/g.f90"), std::string::npos);

  // The second run uses the default fragment name. The backslash appears in the settings and the
  // rules, yet g.f90 in Src is still found.
  const tooltest::Run w = moddeps(d, {"-sd:Src"}, "win");
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.out, settings("Src\\", "depf90.kdep", kDefaultCompile, '\\'));
  EXPECT_NE(readfile(d / "depf90.kdep").find("$(mod_dir)\\grid.mod :  $(src_dir)\\g.f90"),
            std::string::npos);
}

TEST(Moddeps, WithoutSourceFolderTheCurrentOneIsListed) {
  const fs::path d = tooltest::scratch("current");
  writefile(d / "g.f90", "module grid\nend module\n");
  writefile(d / "s.f90", "use grid\nend\n");
  // Some argument is needed here, because an empty list prints the usage and lists nothing. The
  // folder then shows as empty in the settings, not as "./".
  const tooltest::Run r = moddeps(d, {"-o:o"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, settings("", "depf90.kdep", kDefaultCompile, '/'));
  EXPECT_NE(readfile(d / "depf90.kdep").find("$(obj_dir)/s.o :  $(src_dir)/s.f90"),
            std::string::npos);
  // A folder of one character is completed like any other.
  const tooltest::Run dot = moddeps(d, {"-sd:."});
  EXPECT_EQ(dot.status, 0);
  EXPECT_EQ(dot.out, settings("./", "depf90.kdep", kDefaultCompile, '/'));
}

// The settings lines come before each error, and no fragment is left behind, so a later make
// cannot include a partial one.
TEST(Moddeps, ErrorsEndWithStatusOne) {
  const std::string longname(70, 'n');
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string lines;  // after the settings lines
  };
  // "duplicate" shows that module names are compared without regard to case and reported in lower
  // case. In "nosources" neither .txt nor .f03 counts as a Fortran source, and a folder that does
  // not exist gives the same message as one without sources.
  const std::vector<Case> cases = {
      {"duplicate",
       {{"b.f90", "module Twice\nend module\n"}, {"c.f90", "  MODULE twice ! again\nend\n"}},
       {"-sd:src"},
       " moddeps error: Dublicate module definition:\"twice\"\n   Source1: \"b.f90\"\n"
       "   Source2: \"c.f90\"\n"},
      {"nosources",
       {{"notes.txt", "module x\n"}, {"x.f03", "module x\n"}},
       {"-sd:src"},
       " moddeps error: Not found in source directory fortran files\n"},
      {"nofolder",
       {},
       {"-sd:nothere"},
       " moddeps error: Not found in source directory fortran files\n"},
      // A base name is cut at 64 characters, so the source cannot be opened.
      {"unreadable",
       {{longname + ".f90", "module x\n"}},
       {"-sd:src"},
       " moddeps error: Invalid file: src/" + std::string(64, 'n') + ".f90\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = folder(c.name, c.files);
    const tooltest::Run r = moddeps(d, c.args);
    EXPECT_EQ(r.status, 1);
    // Cuts off the four characters of "-sd:", so "-sd:nothere" gives "nothere/". The -sd: option
    // must therefore stay first in the args of a case.
    const std::string dir = c.args[0].substr(4) + "/";
    EXPECT_EQ(r.out, settings(dir, "depf90.kdep", kDefaultCompile, '/') + c.lines);
    EXPECT_FALSE(fs::exists(d / "depf90.kdep"));
  }
}

// The sources are fine here. The run fails when the fragment is opened for writing, after the
// settings have been printed with the name as given.
TEST(Moddeps, FragmentThatCannotBeWrittenIsAnError) {
  const fs::path d = folder("unwritable", {{"g.f90", "module grid\nend module\n"}});
  const tooltest::Run r = moddeps(d, {"-sd:src", "-df:nofolder/deps.kdep"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, settings("src/", "nofolder/deps.kdep", kDefaultCompile, '/') +
                       " moddeps error: Invalid file: nofolder/deps.kdep\n");
}

// A call without arguments counts as a request for help, hence status 0 and no settings lines.
TEST(Moddeps, NoArgumentsPrintsTheUsage) {
  const fs::path d = tooltest::scratch("usage");
  const tooltest::Run r = moddeps(d, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "  moddeps: command line:\n"
            "   moddeps.exe -sd:<src_dir> [-df:<depFile>] [-@c:\"<CompileCommand>\"] [-o:obj] "
            "[-m:mod] [-pd:/]\n");
}

// The folder name is valid on a POSIX system but holds a command substitution and a second
// command. The module rule proves that the folder was really listed under this name.
TEST(Moddeps, FolderNameIsNoCommand) {
  const fs::path d = tooltest::scratch("shell");
  const std::string name = "a $(touch made); touch made2";
  fs::create_directories(d / name);
  writefile(d / name / "g.f90", "module grid\nend module\n");
  const tooltest::Run r = moddeps(d, {"-sd:" + name});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readfile(d / "depf90.kdep").find("$(mod_dir)/grid.mod"), std::string::npos);
  // A shell reading the name unquoted would have run touch and left one of these files in the
  // current folder.
  EXPECT_FALSE(fs::exists(d / "made"));
  EXPECT_FALSE(fs::exists(d / "made2"));
  EXPECT_FALSE(fs::exists(d / "12345678._tmp"));
}

// Which lines of a source define a module (first pass) and use one of another source (second).
TEST(Moddeps, StatementLines) {
  struct Case {
    const char* line;
    const char* defines;  // module the line defines, "" none
    bool usesgrid;        // the line marks the module grid of the other source
  };
  // The keyword must be the first word of the line and stand alone: "modules", "user" and a use
  // after a semicolon do not count. A used name ends at a blank, comma or exclamation mark, so
  // "use grid,only:nx" marks grid while "use gridx" does not.
  const std::vector<Case> cases = {
      {"MODULE Grid2 ! the grid", "grid2", false},
      {"  module procedure foo", "", false},
      {"module", "", false},
      {"module_flag = 1", "", false},
      {"modules = 3", "", false},
      {"! module commented", "", false},
      {"user = 2", "", false},
      {"use grid, only: nx", "", true},
      {"use grid,only:nx", "", true},
      {"\tUSE Grid", "", true},
      {"use grid!\"it's\"", "", true},
      {"print *, 'x'; use grid", "", false},
      {"use, intrinsic :: iso_c_binding", "", false},
      {"use gridx", "", false},
      {"call user_grid", "", false},
  };
  ut::Autools au;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    moddeps::depdata d;
    // Two sources, g with index 0 and s with index 1. modnames and indmodfiles run in parallel:
    // grid is module 0 and belongs to source 0.
    d.forfiles = {"g", "s"};
    d.extfiles = {".f90", ".f90"};
    d.modnames = {"grid"};
    d.indmodfiles = {0};
    d.instr = c.line;
    moddeps::setmoduleoper(d, 1, au);
    // The list starts with grid, so a defining line makes two entries and the new name stands at
    // index 1.
    EXPECT_EQ(d.nomodnames(), c.defines[0] ? 2 : 1);
    if (c.defines[0]) {
      EXPECT_EQ(d.modnames[1], c.defines);
    }
    // Needs an entry for each source before setuseoper is called with its index. Each call also
    // gets instr afresh, so no result depends on the call before.
    d.mapf2m.assign(2, {});
    d.instr = c.line;
    moddeps::setuseoper(d, 1, au.os);
    EXPECT_EQ(d.mapf2m[1].count(0), c.usesgrid ? 1u : 0u);
    // A source that uses its own module gets no dependency.
    d.instr = c.line;
    moddeps::setuseoper(d, 0, au.os);
    EXPECT_TRUE(d.mapf2m[0].empty());
  }
}

// Checks the rules by their effect: with several jobs at once, the order of compilation rests on
// the prerequisites in the fragment.
TEST(Moddeps, MakeBuildsInDependencyOrder) {
  const fs::path d = tooltest::scratch("make");
  fs::copy(fs::path(KV_TESTDATA) / "moddeps" / "src", d / "src");
  fs::copy(fs::path(KV_TESTDATA) / "moddeps" / "Makefile", d / "Makefile");
  ASSERT_EQ(moddeps(d, {"-sd:src"}).status, 0);
  // MAKEFLAGS is taken out of the environment so that the options of a make that runs the tests do
  // not reach this one.
  const auto make = [&] {
    return kvtest::spawnWait({"/usr/bin/make", "-j4"}, kvtest::environWithout({"MAKEFLAGS"}), d,
                             d / "make.txt", d / "make.txt");
  };
  ASSERT_EQ(make(), 0) << readfile(d / "make.txt");
  const std::vector<std::string> log = kvtest::readlines(d / "compile.log");
  ASSERT_EQ(log.size(), 6u) << readfile(d / "make.txt");
  // The position of a line in the log; a line that is absent gives log.size().
  const auto at = [&](const std::string& s) {
    return std::find(log.begin(), log.end(), s) - log.begin();
  };
  EXPECT_LT(at("src/geom.f90"), at("src/Solve.F90"));
  EXPECT_LT(at("src/a.f90"), at("src/Solve.F90"));
  EXPECT_TRUE(fs::exists(d / "mod" / "grid.mod"));
  // With the log gone, the second make must find everything up to date, since a source compiled
  // again would put a line into it.
  fs::remove(d / "compile.log");
  ASSERT_EQ(make(), 0) << readfile(d / "make.txt");
  EXPECT_EQ(readfile(d / "compile.log"), "");
}

}  // namespace
