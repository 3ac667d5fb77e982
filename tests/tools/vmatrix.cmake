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
