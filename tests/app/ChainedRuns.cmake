# Two fast headless runs on one store continue one timeline: the second starts where the first
# left, even though the first ran minutes ahead of the wall clock.
#   cmake -DEXE=path -DDIR=scratch-folder -P ChainedRuns.cmake
file(REMOVE_RECURSE "${DIR}")

function(run)
  execute_process(COMMAND "${EXE}" ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pelvora ${ARGN} ended with ${rc}:\n${err}")
  endif()
endfunction()

# The stored moment of leaving, as seconds on the calendar (no time zone shifts).
function(left_at out)
  run(save export "${DIR}/save.json" --data-dir "${DIR}")
  file(READ "${DIR}/save.json" json)
  string(JSON text GET "${json}" entries lastTimeGetReward string)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC date -d "${text}" +%s OUTPUT_VARIABLE seconds
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the moment '${text}'")
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# The local wall clock at the start, in the calendar seconds of the stored moments.
string(TIMESTAMP wall_text "%Y-%m-%d %H:%M:%S")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC date -d "${wall_text}" +%s OUTPUT_VARIABLE wall
                OUTPUT_STRIP_TRAILING_WHITESPACE)
run(--headless --seconds 300 --seed 7 --data-dir "${DIR}")
left_at(first)
run(--headless --seconds 30 --seed 7 --data-dir "${DIR}")
left_at(second)

math(EXPR ahead "${first} - ${wall}")
math(EXPR step "${second} - ${first}")
message(STATUS "first run left ${ahead} s after the wall clock at its start; the second ${step} s after the first")
if(ahead LESS 290)
  message(FATAL_ERROR "the first run left only ${ahead} s after its start; it should be about 300")
endif()
if(step LESS 29 OR step GREATER 31)
  message(FATAL_ERROR "the second run left ${step} s after the first; it should continue from it, 30 s later")
endif()
