vantrelo_test(switching_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_test.cpp
  LIBS vantrelo_switching)
