# The README's quick start, as written there, against the real program and virtual matrix.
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
