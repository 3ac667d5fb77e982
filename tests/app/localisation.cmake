# Qt's own texts in Chinese, the font check and the texts the program prints without a display.
vantrelo_test(app_localisation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_localisation.cpp
  LIBS vantrelo_app TIMEOUT 120)
add_dependencies(app_localisation vantrelo)
target_compile_definitions(app_localisation PRIVATE
  "VANTRELO_PROGRAM=\"$<TARGET_FILE:vantrelo>\"" "VANTRELO_VERSION_TEXT=\"${PROJECT_VERSION}\"")
