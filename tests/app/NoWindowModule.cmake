# The game copied to a folder without its window module.
#   cmake -DEXE=path -DDIR=scratch-folder -P NoWindowModule.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/bin")
file(COPY "${EXE}" DESTINATION "${DIR}/bin")
set(exe "${DIR}/bin/pelvora")

execute_process(COMMAND "${exe}" --headless --seconds 2 --report --data-dir "${DIR}/data" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"counterLevels\":\\[1,")
  message(FATAL_ERROR "without the window module the headless game did not run (exit ${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
                        "${exe}" --headless --seconds 1 --screenshot "${DIR}/frame.png" --data-dir "${DIR}/data"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS "${DIR}/frame.png" OR NOT err MATCHES "window module libpelvora-window\\.so was not found")
  message(FATAL_ERROR "a run asked to draw without the window module (exit ${rc}) should say so and fail:\n${err}")
endif()
