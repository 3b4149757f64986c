# Two minutes of a first start, once with every frame of exact play and once fast forward, on
# fresh stores with one seed: the reports agree in everything but the last digits of the time.
#   cmake -DEXE=path -DDIR=scratch-folder -P StepModes.cmake
file(REMOVE_RECURSE "${DIR}")
foreach(mode exact fast)
  execute_process(COMMAND "${EXE}" --headless --seconds 120 --seed 7 --report --step ${mode} --data-dir "${DIR}/${mode}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pelvora --step ${mode} ended with ${rc}:\n${err}")
  endif()
  string(REGEX REPLACE "\"gameSeconds\":[0-9.e+-]+," "" ${mode} "${out}")
endforeach()
if(NOT exact STREQUAL fast)
  message(FATAL_ERROR "the modes end apart:\n  exact ${exact}\n  fast  ${fast}")
endif()
if(NOT fast MATCHES "\"A_GuestNum\":[1-9]")
  message(FATAL_ERROR "nobody was served in two minutes:\n  ${fast}")
endif()
