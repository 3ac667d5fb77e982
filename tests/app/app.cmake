set(_app_fixture ${CMAKE_CURRENT_LIST_DIR}/MainWindowFixture.h ${CMAKE_CURRENT_LIST_DIR}/MainWindowFixture.cpp)
vantrelo_test(app_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp ${_app_fixture}
  ${PROJECT_SOURCE_DIR}/tests/keypad/RecordingHotKeyService.h
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 180)
target_include_directories(app_mainwindow PRIVATE ${PROJECT_SOURCE_DIR}/tests/keypad)
vantrelo_test(app_links SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linkpanel.cpp ${_app_fixture}
  ${CMAKE_CURRENT_LIST_DIR}/../links/FullBacklog.h ${CMAKE_CURRENT_LIST_DIR}/../links/FullBacklog.cpp
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 180)
target_include_directories(app_links PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../links)
# Commands are checked against the HD interval, so this one runs alone.
vantrelo_test(app_blockswitch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_blockswitch.cpp ${_app_fixture}
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 240 SERIAL_RUN)
