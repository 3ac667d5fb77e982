set(_kp ${CMAKE_CURRENT_LIST_DIR})
# The keypad tab is compiled into its tests directly: the app library holds the main window,
# which these tests do not need.
function(_keypad_test name)
  vantrelo_test(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/app)
endfunction()
set(_panel ${PROJECT_SOURCE_DIR}/src/app/KeypadPanel.cpp ${PROJECT_SOURCE_DIR}/src/app/KeypadPanel.h)

if(VANTRELO_TEST_PTY)
_keypad_test(tst_keypad
  SOURCES ${_kp}/tst_keypad.cpp ${_kp}/RecordingHotKeyService.h ${_panel}
  LIBS vantrelo_keypad Qt6::Widgets vantrelo_testsupport)

_keypad_test(tst_hotkeys
  SOURCES ${_kp}/tst_hotkeys.cpp ${_kp}/RecordingHotKeyService.h ${_panel}
  LIBS vantrelo_keypad Qt6::Widgets vantrelo_testsupport)
endif()

_keypad_test(tst_instancelock
  SOURCES ${_kp}/tst_instancelock.cpp
  LIBS vantrelo_keypad)

# The X11 backend for real: the test starts its own Xvfb, so it runs (and never skips)
# wherever the build found xcb, display or not.
if(XCB_FOUND AND NOT WIN32)
  _keypad_test(tst_x11hotkeys
    SOURCES ${_kp}/tst_x11hotkeys.cpp ${_kp}/XvfbServer.h ${_kp}/XvfbServer.cpp
            ${_kp}/OtherWindow.h ${_kp}/OtherWindow.cpp ${_kp}/PlainKeypadHost.h ${_panel}
    LIBS vantrelo_keypad Qt6::Widgets vantrelo_testsupport PkgConfig::XCB
    TIMEOUT 180 SERIAL_RUN)
endif()

# The portal backend against a stand-in portal on a private session bus of the test's own
# (dbus-run-session with a configuration that starts no installed service).
if(TARGET Qt6::DBus AND NOT WIN32)
  add_executable(vantrelo-standinportal ${_kp}/standinportal.cpp)
  target_link_libraries(vantrelo-standinportal PRIVATE vantrelo_keypad Qt6::DBus)
  add_executable(tst_portalhotkeys ${_kp}/tst_portalhotkeys.cpp ${_kp}/RecordingHotKeyService.h
                                   ${_panel})
  target_include_directories(tst_portalhotkeys PRIVATE ${PROJECT_SOURCE_DIR}/src/app
                                                       ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_libraries(tst_portalhotkeys PRIVATE Qt6::Test vantrelo_keypad Qt6::Widgets
                                                  vantrelo_testsupport)
  target_compile_definitions(tst_portalhotkeys PRIVATE
    "VANTRELO_STANDIN_PORTAL=\"$<TARGET_FILE:vantrelo-standinportal>\"")
  add_dependencies(tst_portalhotkeys vantrelo-standinportal)
  add_test(NAME tst_portalhotkeys
           COMMAND dbus-run-session --config-file=${_kp}/private-bus.conf --
                   $<TARGET_FILE:tst_portalhotkeys>)
  set_tests_properties(tst_portalhotkeys PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
endif()

_keypad_test(tst_singleinstance
  SOURCES ${_kp}/tst_singleinstance.cpp
  LIBS vantrelo_keypad)
