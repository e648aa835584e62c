// Speed of casewright's case loading and saving: a generated K-file of 10^4 boundary conditions
// (500 patches, 20 variables), 500 patches, 300 macros and 10^3 special data loaded into the
// case project and saved, against one plain pass of the K-file reader over the same file (its
// lines read, every section found and its statements parsed). Goal: load plus save at most
// 10 times the plain pass.
//
//   kfile_bench [-runs R]
// Prints the best time of R runs (5) of each and the ratio.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/besttime.h"
#include "gui/preproc/model/TAProject.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPatches = 500, kVariables = 20, kMacros = 300, kSpecialData = 1000;

class SilentNotifier : public cw::UserNotifier {
 public:
  int Boxes = 0;
  void ErrorBox(const std::string&) override { ++Boxes; }
  bool AskYesNo(const std::string&) override { return true; }
};

std::string Generated() {
  std::ostringstream t;
  t << "!$CODE_UTF8\n[Description]\nA generated case\n[Macro Variables]\nmacro(M1";
  for (int i = 2; i <= kMacros; ++i) t << ", M" << i;
  t << ")\n";
  for (int i = 1; i <= kMacros; ++i) t << "M" << i << " = " << i << " * 0.001\n";
  t << "[Macro SUB]\nmodeltur(trLAMINAR)\n[Main]\nVariantTitle = \"Bench\"\n"
       "PrefixResFiles = \"b\"\nTypeMesh = TM_CARTES\nWayOfSolve = WS_SIMPLE\n[Patches]\n"
       "Domain(Flow,\"Water\")\n";
  for (int i = 1; i <= kPatches; ++i)
    t << "Patch(\"P" << i << "\",BSWall,M" << 1 + i % kMacros << ",0,0,0.001,1,1)\n";
  t << "[XR Grid]\nRIN = 0\nzone(1,100,1,ASYM)\n[YFI Grid]\nzone(1,100,1,ASYM)\n[ZZ Grid]\n"
       "zone(1,1,1,ASYM)\n[PHI Variables]\nused(V1";
  for (int v = 2; v <= kVariables; ++v) t << ",V" << v;
  t << ")\n[Boundary Conditions]\n";
  for (int i = 1; i <= kPatches; ++i)
    for (int v = 1; v <= kVariables; ++v) {
      t << "TYPE(\"P" << i << ".V" << v << "\") = BC_FIXVAL\n";
      t << "VAL(\"P" << i << ".V" << v << "\") = M" << 1 + v << " + 1\n";
    }
  t << "[Special Data]\n";
  for (int i = 1; i <= kSpecialData; ++i) t << "R(\"S" << i << "\") = " << i << ".5\n";
  return t.str();
}

// The reader's plain pass: the lines, every section and its statements.
std::size_t PlainPass(const std::string& file) {
  cw::TAFile f;
  if (!f.LoadFromFile(file)) std::exit(2);
  std::size_t statements = 0;
  for (const std::string& line : std::vector<std::string>(f.Lines)) {
    if (line.empty() || line[0] != '[') continue;
    f.FindSection(line.substr(1, line.find(']') - 1));
    while (f.NextStatement()) ++statements;
  }
  return statements;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "-runs") == 0) runs = std::atoi(argv[i + 1]);
  const fs::path dir = fs::temp_directory_path() / ("kfile_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "case.k").string(), out = (dir / "saved.k").string();
  std::ofstream(in, std::ios::binary) << Generated();

  SilentNotifier notifier;
  gui::KvInstall install;
  install.InstallDir = QString(KV_STAGE) + "/";
  cw::CaseContext context(notifier, install);
  std::size_t statements = 0;
  const double plain = benchtime::best(runs, [&] { statements = PlainPass(in); });
  // the project made before and freed after each timed load and save
  double project = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto p = cw::TAProject::Create(context);
    if (p == nullptr) std::exit(2);
    project = std::min(project, benchtime::best(1, [&] {
                         if (!p->LoadFromFile(in) || !p->SaveToFile(out)) std::exit(2);
                       }));
  }
  const auto size = fs::file_size(in);
  fs::remove_all(dir);
  std::printf("K-file: %zu bytes, %zu statements, %d boxes\n", static_cast<std::size_t>(size),
              statements, notifier.Boxes);
  std::printf("plain reader pass  %.4f s\n", plain);
  std::printf("load + save        %.4f s\n", project);
  std::printf("ratio              %.2f (goal <= 10)\n", project / plain);
  return project / plain <= 10 ? 0 : 1;
}
