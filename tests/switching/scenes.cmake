vantrelo_test(tst_patrol_plan
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/patrol_plan_test.cpp
  LIBS vantrelo_switching)

# The pages against a serial line through a pty.
if(NOT VANTRELO_TEST_PTY)
  return()
endif()

# Scenes and patrol. The two tab pages are compiled in from src/app so these tests do not
# depend on the rest of the main window.
set(_app ${PROJECT_SOURCE_DIR}/src/app)
set(_pages
  ${_app}/ScenePage.h ${_app}/ScenePage.cpp
  ${_app}/PatrolPage.h ${_app}/PatrolPage.cpp
  ${_app}/DigitKeyFilter.h ${_app}/DigitKeyFilter.cpp)

vantrelo_test(tst_scenes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenes_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scenes_fixture.h
          ${_pages}
  LIBS vantrelo_switching vantrelo_testsupport Qt6::Widgets)

vantrelo_test(tst_patrol_run
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/patrol_run_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scenes_fixture.h
          ${_pages}
  LIBS vantrelo_switching vantrelo_testsupport Qt6::Widgets
  TIMEOUT 180)

foreach(_t tst_scenes tst_patrol_run)
  target_include_directories(${_t} PRIVATE ${_app})
endforeach()
