set(_links_support ${CMAKE_CURRENT_LIST_DIR}/FullBacklog.h ${CMAKE_CURRENT_LIST_DIR}/FullBacklog.cpp)
vantrelo_test(links_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_seriallink.cpp
  LIBS vantrelo_links vantrelo_testsupport)
vantrelo_test(links_tcp SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tcplink.cpp ${_links_support}
  LIBS vantrelo_links vantrelo_testsupport TIMEOUT 180)
vantrelo_test(links_sending SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sending.cpp
  LIBS vantrelo_links vantrelo_testsupport)
# Twenty block switches of 256 outputs against answering peers with every core busy: about
# five minutes, alone.
vantrelo_test(links_replyingmatrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_replyingmatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../app/MainWindowFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/../app/MainWindowFixture.cpp
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 900 SERIAL_RUN
  ENV QTEST_FUNCTION_TIMEOUT=840000) # Qt Test's own limit per test function is 300 s
target_include_directories(links_replyingmatrix PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../app)
# The real program's ways out must not leave the port's lock file behind.
vantrelo_test(links_exitlock SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_exitlock.cpp
  LIBS vantrelo_links vantrelo_testsupport TIMEOUT 180)
add_dependencies(links_exitlock vantrelo)
target_compile_definitions(links_exitlock PRIVATE VANTRELO_PATH="$<TARGET_FILE:vantrelo>")
