// Runs the real casebuild program in a folder of its own and collects what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"

namespace cbtest {

namespace fs = std::filesystem;

using kvtest::readlines;

// The lines of one section of a compiled case: its header and its lines up to the next header.
inline std::vector<std::string> section(const std::vector<std::string>& lines,
                                        const std::string& header) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : lines) {
    if (!l.empty() && l[0] == '[') in = l == header;
    if (in) out.push_back(l);
  }
  return out;
}

// The section headers of a compiled case in their order.
inline std::vector<std::string> headers(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (!l.empty() && l[0] == '[') out.push_back(l);
  return out;
}

inline std::string readbytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line n times.
inline std::string repeat(const std::string& line, int n) {
  std::string s;
  s.reserve(line.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// The sections of a K-file that compiles to its end, each given by its lines. With the
// defaults the lines are: 1 [Macro Variables], 2 [Main], 3 PrefixResFiles = t, 4 TypeMesh = 1,
// 5 WayOfSolve = 2, 6 [Special Data], 7 [Parall], 8 [PHI Variables], 9 Used(P), 10 [Solver],
// 11 [Control], 12 [User Data], 13 [Internal Sources], then the tail from line 14, then
// [Patches] (a Block domain and a point patch by default), then [Properties], then the model and
// user sections (each header followed by its lines): [Porous Models], [Turbulence],
// [User Variables], [User Scalars], [Vector Variables], [User Event], [User Fortran Fields],
// [Boundary Conditions], [Sources], [User Fortran Variables], [User Fortran Subroutines].
struct KParts {
  std::string macros{};                                     // [Macro Variables]
  std::string main = "PrefixResFiles = t\nTypeMesh = 1\n";  // [Main], before WayOfSolve = 2
  std::string spedata{};                                    // [Special Data]
  std::string parall{};                                     // [Parall]
  std::string phi = "Used(P)\n";                            // [PHI Variables]
  std::string solver{};                                     // [Solver]
  std::string control{};                                    // [Control]
  std::string userdata{};                                   // [User Data]
  std::string tail{};                                       // after [Internal Sources]
  std::string patches = "Box = Domain(2)\nProbe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)\n";
  std::string properties{};    // [Properties]
  std::string porous{};        // [Porous Models]
  std::string turbulence{};    // [Turbulence]
  std::string uservars{};      // [User Variables]
  std::string userscalars{};   // [User Scalars]
  std::string vectors{};       // [Vector Variables]
  std::string events{};        // [User Event]
  std::string fields{};        // [User Fortran Fields]
  std::string bounds{};        // [Boundary Conditions]
  std::string sources{};       // [Sources]
  std::string fvariables{};    // [User Fortran Variables]
  std::string fsubroutines{};  // [User Fortran Subroutines]
};

// The patches and the property of a domain of water (the default K-file's is blocked, which on
// the unstructured grid leaves no cell).
inline const std::string kWaterPatches =
    "Box = Domain(10, Water)\nProbe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)\n";
inline const std::string kWaterProperty = "PROP(\"Water.Dens\") = 1000\n";

// The model, user, boundary-condition and source sections of kfile, empty, for K-files written
// whole.
inline const std::string kEmptyUserSections =
    "[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n"
    "[User Event]\n[User Fortran Fields]\n[Boundary Conditions]\n[Sources]\n"
    "[User Fortran Variables]\n[User Fortran Subroutines]\n";

inline std::string kfile(const KParts& k = {}) {
  return "[Macro Variables]\n" + k.macros + "[Main]\n" + k.main + "WayOfSolve = 2\n" +
         "[Special Data]\n" + k.spedata + "[Parall]\n" + k.parall + "[PHI Variables]\n" + k.phi +
         "[Solver]\n" + k.solver + "[Control]\n" + k.control + "[User Data]\n" + k.userdata +
         "[Internal Sources]\n" + k.tail + "[Patches]\n" + k.patches + "[Properties]\n" +
         k.properties + "[Porous Models]\n" + k.porous + "[Turbulence]\n" + k.turbulence +
         "[User Variables]\n" + k.uservars + "[User Scalars]\n" + k.userscalars +
         "[Vector Variables]\n" + k.vectors + "[User Event]\n" + k.events +
         "[User Fortran Fields]\n" + k.fields + "[Boundary Conditions]\n" + k.bounds +
         "[Sources]\n" + k.sources + "[User Fortran Variables]\n" + k.fvariables +
         "[User Fortran Subroutines]\n" + k.fsubroutines;
}

// The number of the K-file's first line that begins with the text; 0 when none does.
inline int lineof(const std::string& text, const std::string& start) {
  int n = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    ++n;
    if (text.compare(p, start.size(), start) == 0) return n;
    const std::size_t e = text.find('\n', p);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return 0;
}

// "case.k(<line of the text>) : " and the rest.
inline std::string at(const std::string& text, const std::string& start, const std::string& rest) {
  return "case.k(" + std::to_string(lineof(text, start)) + ") : " + rest;
}

// The console line of an error: its diagnostic line marked "Error: ".
inline std::string error(const std::string& line) {
  return "Error: " + line;
}

// The [MAIN] line of the key.
inline std::string mainline(const std::vector<std::string>& kid, const std::string& key) {
  for (const std::string& l : section(kid, "[MAIN]"))
    if (l.rfind(key + ",", 0) == 0) return l;
  return "";
}

// The listing's settings of the unstructured grid (test catalogue) with every key at its
// default, for nb base cells and nf fine cells along every axis: the title and 23 items.
inline std::vector<std::string> usdefaultsettings(const std::string& nb, const std::string& nf) {
  return {"   -------------------(C183)-------------------",
          "  1.Kind of Nodes.......................= 8",
          "  2.MaxLevel............................= 3",
          "  3.BSLevel.............................= 3",
          "  4.BSWallLevel.........................= 3",
          "  5.NoLayers............................= 2",
          "  6.NoBaseCross.........................= 16",
          "  7.Coarse NX...........................= " + nb,
          "  8.Coarse NY...........................= " + nb,
          "  9.Coarse NZ...........................= " + nb,
          " 10.Scan X-dir..........................= T",
          " 11.Scan Y-dir..........................= T",
          " 12.Scan Z-dir..........................= T",
          " 13.CutCELL algorithm...................= F",
          " 14.IsCycleBC_Incl......................= F",
          " 15.CutCell model.......................= First-CutPlane",
          " 16.CriFracEdge.........................= 0.100000",
          " 17.EQUTOL..............................= 1.000000E-05",
          " 18.Splitting PolyHedron................= T",
          " 19.Is No splitting along Z.............= F",
          " 20.C184................................= none",
          " 21.NFX.................................= " + nf,
          " 22.NFY.................................= " + nf,
          " 23.NFZ.................................= " + nf};
}

// A named run that ends with one finding, on the K-file's first line that begins with the
// given text; rest is the finding after "case.k(<line>) : ". The test that runs them is
// CasebuildLineFindings.DiagnosticLines; each file instantiates it with its own table.
struct LineFinding {
  const char* name;
  std::string text;
  std::string line;
  std::string rest;
};

inline void PrintTo(const LineFinding& f, std::ostream* os) {
  *os << f.name;
}

class CasebuildLineFindings : public ::testing::TestWithParam<LineFinding> {};

// A named run that ends with findings: the text of case.k, the arguments after it, the return
// code and the console lines after the K-file line.
struct Finding {
  const char* name;
  std::string text;
  std::vector<std::string> args;
  int rc;
  std::vector<std::string> out;
};

inline void PrintTo(const Finding& f, std::ostream* os) {
  *os << f.name;
}

// The findings of a run that ended with the return code: after an error (8) the last one is
// the error's line, marked "Error: ".
inline std::vector<std::string> marked(std::vector<std::string> findings, int rc) {
  if (rc == 8 && !findings.empty()) findings.back() = "Error: " + findings.back();
  return findings;
}

// Runs of the grid stages that end with findings: the test that runs them,
// CasebuildGridFindings.DiagnosticLines, compares every line of the console after the K-file
// line, those inside a stage included; each file instantiates it with its own table.
class CasebuildGridFindings : public ::testing::TestWithParam<Finding> {};

inline void writefile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The console of a run, with the lines of the compile stages (from a start line "C92 <stage>
// ..." to its end line "C93 <stage>, time=...", or to the last line when the compile stopped in
// the stage) apart from the others: the findings of the stages that build the grid are tested
// where the stages are, and the times of the end lines vary.
struct Result {
  int rc = -1;
  std::vector<std::string> out;       // console lines outside the stages
  std::vector<std::string> stages;    // the lines of the stages, each end line cut after "time="
  std::vector<std::string> findings;  // every line but the stages' start and end lines
};

// Splits the console lines of a run into its result.
inline void splitstages(const std::vector<std::string>& lines, Result& r) {
  int depth = 0;
  for (const std::string& l : lines) {
    if (l.rfind("C92 ", 0) == 0) {
      ++depth;
      r.stages.push_back(l);
    } else if (depth > 0 && l.rfind("C93 ", 0) == 0) {
      --depth;
      const std::size_t t = l.find(", time=");
      r.stages.push_back(t == std::string::npos ? l : l.substr(0, t + 7));
    } else {
      (depth > 0 ? r.stages : r.out).push_back(l);
      r.findings.push_back(l);
    }
  }
}

// A fresh work folder and install tree: the test install tree with the macro-sub files of the
// fixtures in its etc folder.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name) {
    root_ = fs::temp_directory_path() / ("casebuild_test_" + std::to_string(::getpid())) / name;
    fs::remove_all(root_);
    // the folder of the user-code sources that casebuild writes by default
    fs::create_directories(work() / "exezz");
    fs::copy(KV_TESTSTAGE, inst(), fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(fs::path(KV_TESTDATA) / "casebuild" / "etc"))
      fs::copy_file(e.path(), inst() / "etc" / e.path().filename(),
                    fs::copy_options::overwrite_existing);
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove(root_.parent_path(), ec);  // the process's folder, once its last sandbox is gone
  }
  fs::path root() const { return root_; }
  fs::path work() const { return root_ / "work"; }
  fs::path inst() const { return root_ / "inst"; }

  // Copies a fixture of testdata/casebuild into the work folder.
  void fixture(const std::string& name) const {
    fs::copy_file(fs::path(KV_TESTDATA) / "casebuild" / name, work() / name,
                  fs::copy_options::overwrite_existing);
  }
  void file(const std::string& name, const std::string& text) const {
    writefile(work() / name, text);
  }

  // The console lines of a compile of the K-file: its line, then the findings, in which
  // <etc> and <inst> stand for the etc folder and the root of the install tree.
  std::vector<std::string> console(const std::vector<std::string>& findings,
                                   const std::string& kfile = "case.k") const {
    std::vector<std::string> out = {kfile + " :"};
    const auto replace = [](std::string& l, const std::string& mark, const fs::path& path) {
      const std::size_t p = l.find(mark);
      if (p != std::string::npos) l.replace(p, mark.size(), path.string());
    };
    for (std::string l : findings) {
      replace(l, "<etc>", inst() / "etc");
      replace(l, "<inst>", inst());
      out.push_back(l);
    }
    return out;
  }

  // Runs casebuild in the work folder; extra holds further environment entries ("NAME=value").
  Result run(const std::vector<std::string>& args,
             const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env = extra;
    for (const std::string& e : kvtest::environWithout({"KVOR7QT", "KFILEDIR", "KVOROS"}))
      env.push_back(e);
    env.push_back("KVOR7QT=" + inst().string() + "/");
    std::vector<std::string> argv = {std::string(KV_BIN) + "/casebuild"};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, env, false);
  }

  // Runs the program (argv[0], a path) in the work folder with the environment; its standard
  // output (followed by its standard error when witherr) gives the result's lines.
  Result spawn(std::vector<std::string> argv, std::vector<std::string> env, bool witherr) const {
    // the largest cases take some 20 s under the sanitizers on two cores
    const fs::path outfile = root_ / "console.txt";
    const fs::path errfile = witherr ? root_ / "console_err.txt" : fs::path();
    Result r;
    r.rc = kvtest::spawnWait(std::move(argv), std::move(env), work(), outfile, errfile);
    std::vector<std::string> lines = readlines(outfile);
    if (witherr)
      for (std::string& l : readlines(errfile)) lines.push_back(std::move(l));
    splitstages(lines, r);
    return r;
  }

 private:
  fs::path root_;
};

// Compiles case.k of the sandbox, which must end well (return code 2 and no finding), and
// gives its compiled case t.kid.
inline std::vector<std::string> compileok(const Sandbox& sb, const std::string& text) {
  sb.file("case.k", text);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (std::vector<std::string>{"case.k :"}));
  return readlines(sb.work() / "t.kid");
}

}  // namespace cbtest
