# Runs PROGRAM with --help and with an unknown option, each after --out OUT:
# both must print the usage, --help must succeed and the other fail, and
# neither may write the heat.
file(REMOVE "${OUT}")
foreach(arg --help --no-such-option)
  execute_process(COMMAND "${PROGRAM}" --out "${OUT}" ${arg}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${out}${err}" MATCHES "usage: bench_qd3_write")
    message(FATAL_ERROR "${arg}: no usage printed:\n${out}${err}")
  endif()
  if(arg STREQUAL "--help" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "--help ended with ${rc}")
  endif()
  if(NOT arg STREQUAL "--help" AND rc EQUAL 0)
    message(FATAL_ERROR "${arg} was accepted")
  endif()
  if(EXISTS "${OUT}")
    message(FATAL_ERROR "${arg} wrote ${OUT}")
  endif()
endforeach()
