vantrelo_test(protocol_hextext SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hextext.cpp
  LIBS vantrelo_protocol)
vantrelo_test(protocol_switchcommand SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_switchcommand.cpp
  LIBS vantrelo_protocol)
