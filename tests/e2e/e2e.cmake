set(_e2e ${CMAKE_CURRENT_LIST_DIR})
# The real program, driven under its own Xvfb with xdotool against the virtual matrix. The
# virtual matrix and the X11 hot keys exist on Linux with xcb only; there the test never skips.
# Run it with `ctest -R tst_e2e`, or one scenario with `tests/e2e/tst_e2e <test function>` in
# the build folder.
# Builds the main window on the test's settings and prints where its controls lie. Windows
# builds have it too, for driving the Windows program under Wine (packaging/windows/smoke.sh).
if(WIN32 OR (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND XCB_FOUND))
  add_executable(vantrelo-widgetmap ${_e2e}/widgetmap.cpp)
  target_link_libraries(vantrelo-widgetmap PRIVATE vantrelo_app vantrelo_keypad
                                                   vantrelo_testsupport)
endif()
if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND XCB_FOUND))
  return()
endif()

# Another program's window that holds the keyboard focus during the hot-key scenario.
add_executable(vantrelo-e2e-other ${_e2e}/otherwindow.cpp)
target_link_libraries(vantrelo-e2e-other PRIVATE Qt6::Widgets)

vantrelo_test(tst_e2e
  SOURCES ${_e2e}/tst_e2e.cpp ${_e2e}/ProgramRig.h ${_e2e}/ProgramRig.cpp
          ${_e2e}/ChildProcess.h ${_e2e}/ChildProcess.cpp ${_e2e}/XSession.h ${_e2e}/XSession.cpp
          ${_e2e}/MatrixProcess.h ${_e2e}/MatrixProcess.cpp
  LIBS vantrelo_core PkgConfig::XCB
  TIMEOUT 180 SERIAL_RUN)
# The executables it drives; an environment variable of the same name overrides each.
target_compile_definitions(tst_e2e PRIVATE
  "VANTRELO_E2E_PROGRAM=\"$<TARGET_FILE:vantrelo>\""
  "VANTRELO_E2E_VMATRIX=\"$<TARGET_FILE:vantrelo-vmatrix>\""
  "VANTRELO_E2E_WIDGETMAP=\"$<TARGET_FILE:vantrelo-widgetmap>\""
  "VANTRELO_E2E_OTHER=\"$<TARGET_FILE:vantrelo-e2e-other>\"")
# Building the test builds what it drives.
add_dependencies(tst_e2e vantrelo vantrelo-vmatrix vantrelo-widgetmap vantrelo-e2e-other)

# The main window and its dialogs under Xvfb and openbox: a screen smaller than the window
# (1920 x 1080 at scale factor 2), an ordinary one, and the dialogs' transient parent.
add_executable(tst_desktopwindows ${_e2e}/tst_desktopwindows.cpp ${_e2e}/XSession.h
                                  ${_e2e}/XSession.cpp ${_e2e}/ChildProcess.h
                                  ${_e2e}/ChildProcess.cpp)
target_link_libraries(tst_desktopwindows PRIVATE vantrelo_app vantrelo_keypad
                                                 vantrelo_testsupport Qt6::Test PkgConfig::XCB)
foreach(_case "small;1920x1080;2" "ordinary;1280x1024;1")
  list(GET _case 0 _name)
  list(GET _case 1 _screen)
  list(GET _case 2 _scale)
  add_test(NAME tst_desktopwindows_${_name} COMMAND tst_desktopwindows)
  set_tests_properties(tst_desktopwindows_${_name} PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE
    ENVIRONMENT "LANG=C.UTF-8;VANTRELO_TEST_SCREEN=${_screen};VANTRELO_TEST_SCALE=${_scale}")
endforeach()
