// A tool's surface in a case: compiling the case with the staged casebuild and reading what it
// made of the surface (the grid file's objects, the triangles of the geometry file).
#pragma once

#include <string>
#include <vector>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "os/atOS.h"
#include "utility/tests/tooltest.h"

namespace casetest {

// The K-file of a 6 x 6 x 6 box of water (x and y from -3, z from 0, cells of 1) with the
// patch lines given (each ending in a new line) after the domain.
inline std::string boxcase(const std::string& title, const std::string& patches) {
  return "[Macro Variables]\n[Main]\nVariantTitle = \"" + title +
         "\"\nPrefixResFiles = t\nWayOfSolve = 2\nTypeMesh = 1\nIsSteady = T\n[XR Grid]\n"
         "Zone(-2) = 6, 6, 1, 1\n[YFI Grid]\nZone(-2) = 6, 6, 1, 1\n[ZZ Grid]\n"
         "Zone(0) = 6, 6, 1, 1\n[Patches]\nBox = Domain(10, Water)\n" +
         patches +
         "[Properties]\nPROP(\"Water.Dens\") = 1000\n[Special Data]\n[Boundary Conditions]\n"
         "[Parall]\n[PHI Variables]\nUsed(P, UGX)\n[Solver]\n[Control]\n[User Data]\n"
         "[Internal Sources]\n[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n"
         "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[Sources]\n";
}

// The lid-driven cavity of examples/ on 8 x 8 cells and 30 sweeps, PrefixResFiles cav: the
// results, restart and validation dump of a real run in a second.
inline std::string smallcavity() {
  return "!$CODE_UTF8\n[Description]\nLid-driven cavity.\n[Macro Variables]\n[Main]\n"
         "VariantTitle = \"Cavity\"\nPrefixResFiles = cav\nWayOfSolve = 2\nTypeMesh = 1\n"
         "IsSteady = T\n[Special Data]\n[PHI Variables]\nUsed(PF, UGX, UGY)\nRelax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\nRelax(\"UGY\") = 0.9\n[Solver]\nMaxSweep = 30\nEps = 1.0E-6\n"
         "[XR Grid]\nZone(1) = 0.1, 8, 1, 1\n[YFI Grid]\nZone(1) = 0.1, 8, 1, 1\n[ZZ Grid]\n"
         "Zone(1) = 0.01, 1, 1, 1\n[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n[Patches]\nBox = Domain(10, Water)\n"
         "Lid = PATCH(Lid, 3, 0, 0.1, 0, 0.1, 0, 0.01)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 0.1, 0, 0.01)\n"
         "[Boundary Conditions]\nCOEF(\"Lid.UGX\") = BC_FIXVAL\nVAL(\"Lid.UGX\") = 0.001\n"
         "[Sources]\n[Parall]\n[User Data]\n[Internal Sources]\n[Porous Models]\n[Turbulence]\n"
         "[User Variables]\n[User Scalars]\n[Vector Variables]\n[User Event]\n"
         "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

// casebuild on dir/case.k (KVOR7QT the staged tree); its status, its output in casebuild.txt.
inline int casebuild(const tooltest::fs::path& dir) {
  tooltest::fs::create_directories(dir / "exezz");
  std::vector<std::string> env = kvtest::environWithout({"KVOROS", "KFILEDIR", "KVOR7QT"});
  env.push_back("KVOR7QT=" + std::string(KV_STAGE) + "/");
  return kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", "case.k", "-nologo", "-nogenf90"},
                           env, dir, dir / "casebuild.txt", dir / "casebuild.txt");
}

// The objects of a structured grid file; empty when it cannot be read.
inline std::vector<cf::GridObject> kgrobjects(const tooltest::fs::path& kgr) {
  os::Unit u;
  cf::KgrHeader h;
  cf::KgrStructured s;
  if (cf::kgrOpen(u, kgr.string()) != 1 || !cf::readKgrHeader(u, h, true) ||
      !cf::readKgrStructured(u, h, s, true))
    return {};
  return s.objects;
}

// The triangles of every surface of a geometry file, in the file's order.
inline std::vector<tooltest::Facet> kgeotriangles(const tooltest::fs::path& kgeo) {
  std::vector<tooltest::Facet> taken;
  os::Unit g;
  if (!g.open_binary(kgeo.string(), os::OpenStatus::Old) || !cf::readKgeoHead(g)) return taken;
  for (cf::KgeoRecord r; cf::readKgeoRecord(g, r);) {
    if (r.kind != cf::kKgeoTriangles) continue;
    for (std::size_t i = 0; i + 9 <= r.reals.size(); i += 9)
      taken.push_back({{{r.reals[i], r.reals[i + 1], r.reals[i + 2]},
                        {r.reals[i + 3], r.reals[i + 4], r.reals[i + 5]},
                        {r.reals[i + 6], r.reals[i + 7], r.reals[i + 8]}}});
  }
  return taken;
}

}  // namespace casetest
