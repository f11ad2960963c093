# The recorded game's frame at tick 230 against tests/play.png, through orrery::compare. After a
# change to what the game draws, write the new one with
#   build/GAME --replay tests/play.replay --screenshot tests/play.png --at tick:230
execute_process(COMMAND ${GAME} --replay ${REPLAY} --screenshot ${SHOT} --at tick:230 RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the game exited ${ran}")
endif()
get_filename_component(tests ${CMAKE_SCRIPT_MODE_FILE} DIRECTORY)
execute_process(COMMAND ${COMPARE} ${SHOT} ${tests}/play.png RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the frame at tick 230 differs from tests/play.png")
endif()
