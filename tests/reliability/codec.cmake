# The program on a Qt that cannot convert GBK: ICU's converters are taken away with a
# preloaded library, which needs ICU's headers and a dynamic loader that honours LD_PRELOAD.
find_package(ICU COMPONENTS uc QUIET)
if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND ICU_FOUND))
  return()
endif()
add_library(rel_no_icu_converters MODULE ${CMAKE_CURRENT_LIST_DIR}/no_icu_converters.cpp)
target_link_libraries(rel_no_icu_converters PRIVATE ICU::uc)
# A sanitizer build would instrument the library and then refuse to load it first.
target_compile_options(rel_no_icu_converters PRIVATE -fno-sanitize=all)
target_link_options(rel_no_icu_converters PRIVATE -fno-sanitize=all)
vantrelo_test(rel_withoutgbk
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_withoutgbk.cpp
  LIBS vantrelo_core TIMEOUT 120)
add_dependencies(rel_withoutgbk vantrelo rel_no_icu_converters)
target_compile_definitions(rel_withoutgbk PRIVATE
  VANTRELO_PATH="$<TARGET_FILE:vantrelo>"
  NO_ICU_CONVERTERS_PATH="$<TARGET_FILE:rel_no_icu_converters>")
