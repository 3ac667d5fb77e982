# The virtual matrix is built on Linux only (tools/vmatrix).
if(TARGET vantrelo_vmatrix_lib)
  vantrelo_test(tst_vmatrix_parser
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vmatrix_parser.cpp
    LIBS vantrelo_vmatrix_lib)
  vantrelo_test(tst_vmatrix_splitter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vmatrix_splitter.cpp
    LIBS vantrelo_vmatrix_lib)
  vantrelo_test(tst_vmatrix_matrix
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vmatrix_matrix.cpp
    LIBS vantrelo_vmatrix_lib)
  vantrelo_test(tst_vmatrix_process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vmatrix_process.cpp
    LIBS vantrelo_core Qt6::Network Qt6::SerialPort
    TIMEOUT 180)
  add_dependencies(tst_vmatrix_process vantrelo-vmatrix)
  target_compile_definitions(tst_vmatrix_process PRIVATE
    VMATRIX_EXE="$<TARGET_FILE:vantrelo-vmatrix>")
endif()

# Every sender of the program (the real main window, in process) against the virtual matrix.
if(TARGET vantrelo_vmatrix_lib AND TARGET vantrelo_app)
  vantrelo_test(tst_vmatrix_producers
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vmatrix_producers.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/MainWindowFixture.h
            ${PROJECT_SOURCE_DIR}/tests/app/MainWindowFixture.cpp
            ${PROJECT_SOURCE_DIR}/tests/keypad/RecordingHotKeyService.h
    LIBS vantrelo_app vantrelo_testsupport
    TIMEOUT 240)
  target_include_directories(tst_vmatrix_producers PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/app ${PROJECT_SOURCE_DIR}/tests/keypad)
  add_dependencies(tst_vmatrix_producers vantrelo-vmatrix)
  target_compile_definitions(tst_vmatrix_producers PRIVATE
    VMATRIX_EXE="$<TARGET_FILE:vantrelo-vmatrix>")
endif()

# The Debian package: lintian, desktop-file-validate and its contents (Linux only).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET vantrelo)
  add_test(NAME package_lint
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_lint.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_lint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
