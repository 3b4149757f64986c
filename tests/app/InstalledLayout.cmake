# The installed game reads the resources installed beside it, not the source tree's.
#   cmake -DBUILD=build-folder -DDIR=scratch-folder -P InstalledLayout.cmake
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${DIR}/root" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${err}")
endif()
set(exe "${DIR}/root/bin/pelvora")
set(table "${DIR}/root/share/pelvora/resources/data/TreasuryData.csv")
foreach(path ${exe} ${table})
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} was not installed")
  endif()
endforeach()

execute_process(COMMAND "${exe}" --headless --seconds 2 --report --data-dir "${DIR}/data" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"counterLevels\":\\[1,")
  message(FATAL_ERROR "the installed game did not run (exit ${rc}):\n${out}\n${err}")
endif()

# A window build installs the window module beside the game, where the installed game finds it:
# it draws a frame without a display.
if(EXISTS "${BUILD}/app/libpelvora-window.so")
  set(module "${DIR}/root/lib/pelvora/libpelvora-window.so")
  if(NOT EXISTS "${module}")
    message(FATAL_ERROR "${module} was not installed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
                          "${exe}" --headless --seconds 1 --screenshot "${DIR}/frame.png" --data-dir "${DIR}/data"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${DIR}/frame.png")
    message(FATAL_ERROR "the installed game drew no frame (exit ${rc}):\n${err}")
  endif()
endif()

# Without one of its installed tables it must refuse to start, even though the source tree
# still has the table: it never read the source tree's.
file(REMOVE "${table}")
execute_process(COMMAND "${exe}" --headless --seconds 2 --data-dir "${DIR}/data" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "TreasuryData")
  message(FATAL_ERROR "the installed game ran without its installed TreasuryData table (exit ${rc}):\n${err}")
endif()
