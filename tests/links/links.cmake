# Serial links through a pty; the TCP tests fill a socket's buffers with POSIX calls.
if(NOT VANTRELO_TEST_PTY)
  return()
endif()
set(_links_support ${CMAKE_CURRENT_LIST_DIR}/FullBacklog.h ${CMAKE_CURRENT_LIST_DIR}/FullBacklog.cpp)
vantrelo_test(links_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_seriallink.cpp
  LIBS vantrelo_links vantrelo_testsupport)
vantrelo_test(links_tcp SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tcplink.cpp ${_links_support}
  LIBS vantrelo_links vantrelo_testsupport TIMEOUT 180)
vantrelo_test(links_sending SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sending.cpp
  LIBS vantrelo_links vantrelo_testsupport)
