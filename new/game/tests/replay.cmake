# The recorded game played back with --log: its log must be the one beside the recording
# (.log). After a change that is meant to change it, write the new one with
#   build/GAME --replay tests/play.replay --log > tests/play.replay.log
# The game quits on the replay's last tick, and has played it whole: all the ticks its end line counts
file(STRINGS ${REPLAY} end REGEX "^end [0-9]+$")
string(REPLACE "end " "" ticks "${end}")
execute_process(COMMAND ${GAME} --replay ${REPLAY} --log RESULT_VARIABLE ran OUTPUT_VARIABLE got ERROR_VARIABLE said)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the game exited ${ran}")
endif()
if(NOT said MATCHES "(^|\n)replay: ${ticks} ticks in ")
  message(FATAL_ERROR "no \"replay: ${ticks} ticks\" line: the replay was not played to its end")
endif()
file(READ ${REPLAY}.log want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the log differs from ${REPLAY}.log:\n${got}")
endif()
