#!/usr/bin/env bash
# The one list of Debian packages the suite needs to build and test.
# Installs only what is missing; runs apt-get update first when something is.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build ccache
  # MPI for the solver's parallel runs (C API only) and mpirun for its tests
  libopenmpi-dev openmpi-bin
  # hypre (C API) for the solver's parallel multigrid and Krylov solves
  libhypre-dev
  # METIS for the partition and order of the unstructured cells; its gpmetis and ndmetis
  # tools are the oracle of the tests
  libmetis-dev metis
  # tests and benchmarks; python3 runs the layering check
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # format check of CI (scripts/check-format.sh)
  clang-format
  # independent reader of our VTK files in the tests
  python3-vtk9
  # compiles the user-code sources that casebuild generates (the tests check them with it)
  gfortran
  # GNU make: moddeps' test builds Fortran sources with a makefile that includes its fragment
  make
  # the GUIs: Qt 6 Widgets with OpenGL, Qt Charts, QCustomPlot and QScintilla built for Qt 6,
  # the toolkit's Russian texts, GLU; Xvfb and Mesa's software renderer for the GL tests;
  # the fonts the tests' pictures are drawn with
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqcustomplot-dev libqscintilla2-qt6-dev
  qt6-translations-l10n libgl1-mesa-dri libglu1-mesa-dev xvfb fonts-dejavu-core fonts-liberation
  # workbench's help page, made from docs/kfile.md
  python3-markdown
  # FFTW 3 for eddystat's spectra, found by pkg-config
  libfftw3-dev pkg-config
  # Lua 5.2 (C API) for lathe's scripts, found by pkg-config
  liblua5.2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
