# The auxiliary windows against real links (pty, local TCP peer), real settings files in a
# temporary folder, recording dialogs and a recording stand-in for the main window.
set(_windows_support ${CMAKE_CURRENT_LIST_DIR}/FakeView.h ${CMAKE_CURRENT_LIST_DIR}/WindowsContext.h)
set(_windows_tests linemonitor changename prompts)
if(VANTRELO_TEST_PTY)
  list(APPEND _windows_tests logwindow edidpad setcode)
endif()
foreach(_t ${_windows_tests})
  vantrelo_test(windows_${_t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${_t}.cpp ${_windows_support}
    LIBS vantrelo_windows vantrelo_testsupport)
endforeach()
