# Pacing of the timed operations: the schedule itself and each operation with slow work.
if(VANTRELO_TEST_PTY)
vantrelo_test(switching_pace
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pace_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scenes_fixture.h
  LIBS vantrelo_switching vantrelo_testsupport)
endif()
