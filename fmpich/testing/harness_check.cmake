# cmake -DCMD=<mpirun command and program> -DLAST=<last rank> -P harness_check.cmake
# Passes when the harness check binary fails, and its output (rank 0's alone) holds one test
# header, the passing test, the failed test and the last rank's failure message.
execute_process(COMMAND ${CMD} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the run passed although a test failed on rank ${LAST}")
endif()
string(REGEX MATCHALL "\\[==========\\] Running" headers "${out}")
list(LENGTH headers nheaders)
if(NOT nheaders EQUAL 1)
  message(FATAL_ERROR "${nheaders} test headers: ranks other than 0 printed")
endif()
foreach(want
    "\\[       OK \\] MpiHarness.PassesOnEveryRank"
    "failed on rank ${LAST}:\n[^\n]*harness_check.cpp:[0-9]+: [^\n]*\ndeliberate failure on the last rank"
    "\\[  FAILED  \\] MpiHarness.FailsOnLastRankOnly \\(")
  if(NOT out MATCHES "${want}")
    message(FATAL_ERROR "the output lacks: ${want}")
  endif()
endforeach()
