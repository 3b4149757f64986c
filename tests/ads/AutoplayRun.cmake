# A headless player's run with the services on: it watches a rewarded video to its end (the
# card counts down on game time, pays, and is closed), and the run's notable moments are in
# analytics/events.jsonl of its data folder.
#   cmake -DEXE=path -DDIR=data-folder -P AutoplayRun.cmake
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${EXE}" --headless --autoplay --seconds 240 --seed 3 --report --data-dir "${DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(faults "")
if(NOT rc EQUAL 0)
  list(APPEND faults "exit code ${rc}")
endif()
if(NOT out MATCHES "\"A_WatchTime\":[1-9]")
  list(APPEND faults "no rewarded video was watched to its end")
endif()
set(events "${DIR}/analytics/events.jsonl")
if(NOT EXISTS "${events}")
  list(APPEND faults "${events} was not written")
else()
  file(READ "${events}" lines)
  foreach(want
      "\"type\":\"start\""
      "\"type\":\"userLevel\",\"level\":2}"
      "\"type\":\"event\",\"id\":\"level_up\",\"label\":\"2\""
      "\"type\":\"event\",\"id\":\"video_watched\",\"label\":\"double income\""
      "\"type\":\"event\",\"id\":\"achievement_claimed\""
      "\"type\":\"buy\",\"item\":\"panel_"
      "\"type\":\"pageBegin\",\"page\":\"Game\""
      "\"type\":\"pageEnd\",\"page\":\"RewardPanel\"")
    string(FIND "${lines}" "${want}" at)
    if(at EQUAL -1)
      list(APPEND faults "${events} has no line with ${want}")
    endif()
  endforeach()
endif()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  # The log's end is where a failed run says why.
  string(LENGTH "${err}" size)
  if(size GREATER 4000)
    math(EXPR from "${size} - 4000")
    string(SUBSTRING "${err}" ${from} -1 err)
  endif()
  message(FATAL_ERROR "pelvora headless autoplay:\n  ${faults}\n--- stdout\n${out}--- stderr (end)\n${err}")
endif()
