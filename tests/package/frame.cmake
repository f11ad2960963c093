# drift's third frame against its golden one, through orrery::compare
execute_process(COMMAND ${DRIFT} --frames 3 --screenshot ${SHOT} RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "drift exited ${ran}")
endif()
execute_process(COMMAND ${COMPARE} ${SHOT} ${GOLDEN} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the frame differs from ${GOLDEN}")
endif()
