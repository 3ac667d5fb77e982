# The README's quick start, as written there, against the real program and virtual matrix.
# Like the end-to-end tests, it needs the virtual matrix and X11: Linux with xcb only.
if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND XCB_FOUND))
  return()
endif()
vantrelo_test(tst_readme_quickstart
  SOURCES ${_e2e}/tst_readme_quickstart.cpp ${_e2e}/ProgramRig.h ${_e2e}/ProgramRig.cpp
          ${_e2e}/ChildProcess.h ${_e2e}/ChildProcess.cpp ${_e2e}/XSession.h ${_e2e}/XSession.cpp
          ${_e2e}/MatrixProcess.h ${_e2e}/MatrixProcess.cpp
  LIBS vantrelo_core PkgConfig::XCB
  TIMEOUT 180 SERIAL_RUN)
target_compile_definitions(tst_readme_quickstart PRIVATE
  "VANTRELO_README=\"${PROJECT_SOURCE_DIR}/README.md\""
  "VANTRELO_E2E_PROGRAM=\"$<TARGET_FILE:vantrelo>\""
  "VANTRELO_E2E_VMATRIX=\"$<TARGET_FILE:vantrelo-vmatrix>\""
  "VANTRELO_E2E_WIDGETMAP=\"$<TARGET_FILE:vantrelo-widgetmap>\""
  "VANTRELO_E2E_OTHER=\"$<TARGET_FILE:vantrelo-e2e-other>\"")
add_dependencies(tst_readme_quickstart vantrelo vantrelo-vmatrix vantrelo-widgetmap)
