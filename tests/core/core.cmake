# Tests of the core layer: settings files, GBK, matrix profiles, settings folder.
set(_core_dir ${CMAKE_CURRENT_LIST_DIR})
foreach(_t iniread iniwrite matrixprofile settingsfolder messages gbk settingsstore)
  vantrelo_test(tst_${_t} SOURCES ${_core_dir}/tst_${_t}.cpp LIBS vantrelo_core vantrelo_testsupport)
endforeach()
target_compile_definitions(tst_iniwrite PRIVATE GOLDEN_DIR="${_core_dir}/golden")
