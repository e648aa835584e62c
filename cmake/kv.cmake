# kv_library(<name> [DEPS libs...] [TESTDEPS libs...])
# One static library per folder: the folder's *.cpp files, with the tests in tests/*.cpp
# built into <name>_tests and registered with CTest.
function(kv_library name)
  cmake_parse_arguments(A "" "" "DEPS;TESTDEPS" ${ARGN})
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
      KV_TESTDATA="${KV_TESTDATA}" KV_STAGE="${KV_STAGE}" KV_TESTSTAGE="${KV_TESTSTAGE}" KV_BIN="${KV_STAGE}/bin")
    add_dependencies(${name}_tests stage_dist)
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KVOR7QT=${KV_STAGE}/;KVOROS=;LC_ALL=C.UTF-8")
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
