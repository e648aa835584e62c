# kv_library(<name> [DEPS libs...] [TESTDEPS libs...] [REALRUNS])
# One static library per folder: the folder's *.cpp files, with the tests in tests/*.cpp
# built into <name>_tests and registered with CTest. With REALRUNS the tests require the
# real-run fixture kv_realruns (testdata/realruns/README.md).
function(kv_library name)
  cmake_parse_arguments(A "REALRUNS" "" "DEPS;TESTDEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main[^/]*\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tsrcs)
    add_executable(${name}_tests ${tsrcs})
    target_link_libraries(${name}_tests PRIVATE ${name} ${A_TESTDEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      KV_TESTDATA="${KV_TESTDATA}" KV_STAGE="${KV_STAGE}" KV_TESTSTAGE="${KV_TESTSTAGE}" KV_BIN="${KV_STAGE}/bin"
      KV_REALRUNS="${KV_REALRUNS}")
    add_dependencies(${name}_tests stage_dist)
    set(realruns)
    if(A_REALRUNS)
      set(realruns FIXTURES_REQUIRED kv_realruns)
    endif()
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
    kv_discovered_tests_properties(${name}_tests "KVOR7QT=${KV_STAGE}/;KVOROS=;LC_ALL=C.UTF-8"
      ${realruns})
  endif()
endfunction()

# kv_discovered_tests_properties(<test program> <environment> [properties...]): the environment
# and other properties of the tests that gtest_discover_tests finds in the program, set by a
# CTest file read after the discovered list. gtest_discover_tests passes its PROPERTIES on in a
# way that splits a list value, so an ENVIRONMENT given there would keep its first variable only.
function(kv_discovered_tests_properties target env)
  kv_discovered_tests_set(${target} properties "ENVIRONMENT \"${env}\" ${ARGN}")
endfunction()

# kv_discovered_tests_set(<test program> <file tag> <text>): further properties of the tests that
# gtest_discover_tests finds in the program, the text as set_tests_properties takes them.
function(kv_discovered_tests_set target tag text)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${target}_${tag}.cmake)
  file(WRITE ${props} "if(DEFINED ${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
    "    ${text})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# kv_discovered_tests_lock(<test program> <regex> <lock>): the tests the program holds whose
# names match take the resource lock, so CTest runs them one at a time with the lock's others.
function(kv_discovered_tests_lock target regex lock)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${target}_lock_${lock}.cmake)
  file(WRITE ${props} "foreach(t IN LISTS ${target}_TESTS)\n"
    "  if(t MATCHES \"${regex}\")\n"
    "    set_tests_properties(\${t} PROPERTIES RESOURCE_LOCK ${lock})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# kv_program(<name> <main source> [DEPS libs...]): a console program of the install tree.
function(kv_program name main)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_STAGE}/bin)
  add_dependencies(${name} stage_dist)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# MPI tests. mpirun (Open MPI) starts each on at most 4 ranks, oversubscribed because CI has
# two cores, over shared memory only (no network transport, no UCX, out-of-band wiring on the
# loopback), and ends the job itself shortly before CTest's timeout, so a deadlock fails
# instead of hanging. CI runs as root, hence the run-as-root variables; the ranks write to a
# terminal of mpirun's, hence no colours. Open MPI leaves allocations of its own at exit, many
# from components it has already unloaded, so in a sanitizer build the leak check is off for MPI
# tests (the serial tests keep it). A waiting rank yields its core: Open MPI only does that by
# itself when it counts more ranks than cores, and on a machine busy with other work the busy
# polling of four ranks made the 4-rank hypre tests take over five minutes instead of one.
set(KV_MPIRUN_FLAGS --oversubscribe --bind-to none --mca pml ob1 --mca btl self,vader
    --mca btl_vader_single_copy_mechanism none --mca osc ^ucx --mca oob_tcp_if_include lo
    --mca mpi_yield_when_idle 1)
# A whole MPI test program runs in one job: on two loaded cores, and in the sanitizer build, the
# solver programs' 4-rank runs take up to a minute, so the limit leaves room for that.
set(KV_MPI_TIMEOUT 300)

# kv_mpirun(<var> <ranks>): the mpirun command line for <ranks> ranks, without the program.
function(kv_mpirun var ranks)
  if(ranks GREATER 4)
    message(FATAL_ERROR "MPI tests use at most 4 ranks, not ${ranks}")
  endif()
  math(EXPR jobtime "${KV_MPI_TIMEOUT} - 5")
  set(${var} ${MPIEXEC_EXECUTABLE} ${KV_MPIRUN_FLAGS} --timeout ${jobtime}
      ${MPIEXEC_NUMPROC_FLAG} ${ranks} PARENT_SCOPE)
endfunction()

# kv_mpirun_launcher(<var>): the mpirun command line without the rank count, its words joined by
# "|", as the run tests take it (KV_MPIRUN; each run adds its own count).
function(kv_mpirun_launcher var)
  kv_mpirun(cmd 1)
  list(POP_BACK cmd)
  string(JOIN "|" cmd ${cmd})
  set(${var} "${cmd}" PARENT_SCOPE)
endfunction()

# kv_mpi_test_properties(<test> <ranks>): timeout, processors and environment of an MPI test.
# HWLOC_COMPONENTS=-gl: mpirun's hardware discovery would otherwise open the X displays :0 to :9
# looking for GPUs, and a GUI test's private Xvfb going away meanwhile ends mpirun at once.
set(KV_MPI_HWLOC HWLOC_COMPONENTS=-gl)
function(kv_mpi_test_properties test ranks)
  set(env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 GTEST_COLOR=no
      LSAN_OPTIONS=detect_leaks=0 KVOR7QT=${KV_STAGE}/ KVOROS= LC_ALL=C.UTF-8 ${KV_MPI_HWLOC})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${KV_MPI_TIMEOUT} PROCESSORS ${ranks}
    ENVIRONMENT "${env}")
endfunction()

# kv_mpi_tests(<name> [DEPS libs...] [RANKS n...] [LABELS labels...]): the folder's
# mpitests/*.cpp built into the program <name> with the MPI test main (fmpich/testing/mpitest.h)
# and registered with CTest as <name>_np<n>, the whole program under mpirun on each number of
# ranks (default 1, 2 and 4). Every such test carries the label `mpi` and the LABELS given.
function(kv_mpi_tests name)
  cmake_parse_arguments(A "" "" "DEPS;RANKS;LABELS" ${ARGN})
  if(NOT A_RANKS)
    set(A_RANKS 1 2 4)
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/mpitests/*.cpp)
  add_executable(${name} ${tsrcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} kv_mpitest_main GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    KV_TESTDATA="${KV_TESTDATA}" KV_STAGE="${KV_STAGE}" KV_TESTSTAGE="${KV_TESTSTAGE}" KV_BIN="${KV_STAGE}/bin"
    KV_REALRUNS="${KV_REALRUNS}")
  add_dependencies(${name} stage_dist)
  set(labels mpi ${A_LABELS})
  foreach(n IN LISTS A_RANKS)
    kv_mpirun(mpirun ${n})
    add_test(NAME ${name}_np${n} COMMAND ${mpirun} $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    kv_mpi_test_properties(${name}_np${n} ${n})
    set_tests_properties(${name}_np${n} PROPERTIES LABELS "${labels}")
  endforeach()
endfunction()

# ---- GUIs ------------------------------------------------------------------------------------
# The GUI programs and their libraries are Qt 6 Widgets (gui/CMakeLists.txt finds the
# packages). Their tests run the real widgets: on Qt's offscreen platform, or, for GL scenes,
# on xcb under a private Xvfb (scripts/xvfb-run-test.sh). Nothing reads the DISPLAY of the
# machine. README, "GUI tests", tells how to write and run them.
set(KV_XVFB_RUN ${CMAKE_SOURCE_DIR}/scripts/xvfb-run-test.sh)

# _kv_gui_test_program(<target> <artefacts> <sources> <libs>): a test program with the GUI test
# main and harness (gui/common/testing/), and the environment of its tests in <target>_ENV:
# the offscreen platform, no high-DPI scaling, a fresh HOME and XDG_RUNTIME_DIR of the
# program's own under the build tree (made anew by the fixture test <target>_freshhome before
# its tests run), the staged install tree, the Linux rules, and the folder of its pictures,
# <build>/artefacts/<artefacts>/.
function(_kv_gui_test_program target artefacts srcs libs)
  add_executable(${target} ${srcs})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${libs} kv_guitest)
  target_compile_definitions(${target} PRIVATE
    KV_TESTDATA="${KV_TESTDATA}" KV_STAGE="${KV_STAGE}" KV_TESTSTAGE="${KV_TESTSTAGE}" KV_BIN="${KV_STAGE}/bin"
    KV_REALRUNS="${KV_REALRUNS}")
  add_dependencies(${target} stage_dist stage_qt_translations)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${target}_home)
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/${target}_runtime)
  add_test(NAME ${target}_freshhome COMMAND sh -c "rm -rf \"$1\" \"$2\" && mkdir -p \"$1\" && mkdir -m 700 \"$2\"" sh ${home} ${runtime})
  set_tests_properties(${target}_freshhome PROPERTIES FIXTURES_SETUP ${target}_home LABELS gui)
  set(${target}_ENV QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0 HOME=${home}
      XDG_RUNTIME_DIR=${runtime} KVOR7QT=${KV_STAGE}/ KVOROS= LC_ALL=C.UTF-8
      KV_ARTEFACTS=${CMAKE_BINARY_DIR}/artefacts/${artefacts} PARENT_SCOPE)
endfunction()

# _kv_qt6only(<test> <target>): the test fails when ldd lists a Qt 5 library for the target (a
# package built for Qt 5, such as the plain QCustomPlot, linked by mistake) or cannot read it.
function(_kv_qt6only test target)
  add_test(NAME ${test} COMMAND sh -c "out=$(ldd \"$1\") || exit 1; if printf '%s\\n' \"$out\" | grep -i 'libqt5'; then exit 1; fi" sh $<TARGET_FILE:${target}>)
  set_tests_properties(${test} PROPERTIES LABELS gui)
endfunction()

# Every GUI test carries the label "gui" (ctest -L gui), the GL tests also "gl".
#
# kv_gui_library(<name> [DEPS libs...] [TESTDEPS libs...] [ARTEFACTS <program>] [REALRUNS])
# One static Qt library per GUI folder (AUTOMOC): the folder's *.cpp files. Its tests:
# - tests/*.cpp in one program <name>_tests with the GUI test main, each test case a CTest
#   test, on the offscreen platform;
# - tests/gl/*.cpp (GL scenes) in one program <name>_gltests, the whole program one CTest test
#   under the Xvfb wrapper (xcb, llvmpipe), with the sanitizers' leak check off (Mesa and
#   D-Bus keep allocations until exit).
# Pictures go to <build>/artefacts/<program>/ (default: <name> without "kv_"). With REALRUNS
# the offscreen tests require the real-run fixture kv_realruns (testdata/realruns/README.md). The tests'
# environment is left in <name>_tests_ENV and <name>_gltests_ENV for further tests.
function(kv_gui_library name)
  cmake_parse_arguments(A "REALRUNS" "ARTEFACTS" "DEPS;TESTDEPS" ${ARGN})
  if(NOT A_ARTEFACTS)
    string(REGEX REPLACE "^kv_" "" A_ARTEFACTS ${name})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/[^/]*main[^/]*\\.cpp$")
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${A_DEPS})

  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tsrcs)
    _kv_gui_test_program(${name}_tests ${A_ARTEFACTS} "${tsrcs}" "${name};${A_TESTDEPS}")
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
    # the fixtures as one value of the generated property list ("\;" keeps it whole)
    set(fixtures ${name}_tests_home)
    if(A_REALRUNS)
      string(APPEND fixtures "\\;kv_realruns")
    endif()
    kv_discovered_tests_properties(${name}_tests "${${name}_tests_ENV}"
      FIXTURES_REQUIRED "${fixtures}" LABELS gui)
    set(${name}_tests_ENV ${${name}_tests_ENV} PARENT_SCOPE)
  endif()
  file(GLOB gsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gl/*.cpp)
  if(gsrcs)
    _kv_gui_test_program(${name}_gltests ${A_ARTEFACTS} "${gsrcs}" "${name};${A_TESTDEPS}")
    add_test(NAME ${name}_gltests COMMAND ${KV_XVFB_RUN} $<TARGET_FILE:${name}_gltests>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_gltests PROPERTIES
      ENVIRONMENT "${${name}_gltests_ENV};LSAN_OPTIONS=detect_leaks=0"
      FIXTURES_REQUIRED ${name}_gltests_home TIMEOUT 300 LABELS "gui;gl")
    set(${name}_gltests_ENV ${${name}_gltests_ENV} PARENT_SCOPE)
  endif()
endfunction()

# kv_gui_program(<name> <main source> [DEPS libs...]): a GUI program of the install tree,
# staged in bin/, with the test <name>_qt6only (no Qt 5 library in its ldd list).
function(kv_gui_program name main)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${KV_STAGE}/bin)
  target_link_libraries(${name} PRIVATE Qt6::Widgets ${A_DEPS})
  add_dependencies(${name} stage_dist stage_qt_translations)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  _kv_qt6only(${name}_qt6only ${name})
endfunction()
