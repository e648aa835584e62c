// The box cases of fieldscope's benchmarks: a box of n^3 cells with four variables compiled by
// the install folder's casebuild (structured, TypeMesh 1, or octree, TypeMesh 3) and run by its
// hydrocore for one sweep, with the VTK file of the save; values per cell or per node.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "gui/common/kvServices.h"

namespace fsbench {

// The K-file of the box.
inline std::string boxcase(int n, int mesh, bool cellValues) {
  const std::string zone = "Zone(1) = 1, " + std::to_string(n) + ", 1, 1\n";
  const std::string outcell =
      cellValues ? "L(\"VTK.OUTCELL\") = T\nL(\"KRS.OUTCELL\") = T\n" : std::string();
  return "!$CODE_UTF8\n[Description]\nBox.\n[Macro Variables]\n[Main]\nVariantTitle = \"Box\"\n"
         "PrefixResFiles = box\nWayOfSolve = 2\nTypeMesh = " +
         std::to_string(mesh) + "\nIsSteady = T\nIsSaveVTKRES = T\n[Special Data]\n" + outcell +
         "[PHI Variables]\nUsed(PF, UGX, UGY, UGZ)\n"
         "[Solver]\nMaxSweep = 1\n[XR Grid]\n" +
         zone + "[YFI Grid]\n" + zone + "[ZZ Grid]\n" + zone +
         "[Unstructed Cartesian Grid]\nMaxLevel = 0\n[Control]\n[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 0.001\n[Patches]\n"
         "Box = Domain(10, Water)\nWall = PATCH(Wall, 3, 0, 0, 0, 0, 1, 1)\n"
         "[Boundary Conditions]\n[Sources]\n[Parall]\n[User Data]\n[Internal Sources]\n"
         "[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n"
         "[User Event]\n[User Fortran Fields]\n[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
}

// Makes the case box.k in dir and runs casebuild and hydrocore of the install folder stage on
// it; false (after a line naming the console) when one of them fails.
inline bool makebox(const std::filesystem::path& dir, const std::string& stage, int n, int mesh,
                    bool cellValues) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "box.k") << boxcase(n, mesh, cellValues);
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS"});
  env.push_back("KVOR7QT=" + stage + "/");
  const std::string bin = stage + "/bin/";
  if (kvtest::spawnWait({bin + "casebuild", "box.k", "-nologo", "-nogenf90"}, env, dir,
                        dir / "casebuild.out", dir / "casebuild.out") != 2) {
    std::printf("casebuild failed (see %s)\n", (dir / "casebuild.out").c_str());
    return false;
  }
  if (kvtest::spawnWait({bin + "hydrocore", "box.kid"}, env, dir, dir / "hydrocore.out",
                        dir / "hydrocore.out") != 0) {
    std::printf("hydrocore failed (see %s)\n", (dir / "hydrocore.out").c_str());
    return false;
  }
  return true;
}

// The message boxes of the document on standard error.
class QuietMessages : public gui::Messages {
 public:
  QMessageBox::StandardButton Show(QWidget*, const gui::MessageBoxRequest& box) override {
    std::fprintf(stderr, "box: %s\n", box.text.toUtf8().constData());
    return QMessageBox::Ok;
  }
};

// The command line of the benchmarks: [-n N] [-runs R] [-keep 1] [-dir D]; with -dir the case
// folder is kept, else it is a folder of the temporary folder named after the program.
struct BenchArgs {
  int n = 100, runs = 3, keep = 0;
  std::filesystem::path dir;
  BenchArgs(int argc, char** argv, const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    for (int i = 1; i + 1 < argc; i += 2) {
      if (std::strcmp(argv[i], "-dir") == 0) {
        dir = argv[i + 1];
        keep = 1;
      }
      if (std::strcmp(argv[i], "-n") == 0) n = std::atoi(argv[i + 1]);
      if (std::strcmp(argv[i], "-runs") == 0) runs = std::atoi(argv[i + 1]);
      if (std::strcmp(argv[i], "-keep") == 0) keep = std::atoi(argv[i + 1]);
    }
  }
};

}  // namespace fsbench
