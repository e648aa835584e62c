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
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KVOR7QT=${KV_STAGE}/;KVOROS=;LC_ALL=C.UTF-8" ${realruns})
  endif()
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

# kv_mpi_test_properties(<test> <ranks>): timeout, processors and environment of an MPI test.
function(kv_mpi_test_properties test ranks)
  set(env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 GTEST_COLOR=no
      LSAN_OPTIONS=detect_leaks=0 KVOR7QT=${KV_STAGE}/ KVOROS= LC_ALL=C.UTF-8)
  set_tests_properties(${test} PROPERTIES TIMEOUT ${KV_MPI_TIMEOUT} PROCESSORS ${ranks}
    ENVIRONMENT "${env}")
endfunction()

# kv_mpi_tests(<name> [DEPS libs...] [RANKS n...]): the folder's mpitests/*.cpp built into the
# program <name> with the MPI test main (fmpich/testing/mpitest.h) and registered with CTest as
# <name>_np<n>, the whole program under mpirun on each number of ranks (default 1, 2 and 4).
function(kv_mpi_tests name)
  cmake_parse_arguments(A "" "" "DEPS;RANKS" ${ARGN})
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
  foreach(n IN LISTS A_RANKS)
    kv_mpirun(mpirun ${n})
    add_test(NAME ${name}_np${n} COMMAND ${mpirun} $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    kv_mpi_test_properties(${name}_np${n} ${n})
  endforeach()
endfunction()
