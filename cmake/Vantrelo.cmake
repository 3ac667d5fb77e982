# vantrelo_library(<name> [PUBLIC <targets...>] [PRIVATE <targets...>] [EXCLUDE <files...>])
# One static library per source folder; its sources are the folder's .cpp/.h/.ui/.qrc files,
# less EXCLUDE. Every header in the folder is on the users' include path, so a dependency is
# PUBLIC only when one of those headers includes its headers (a Qt module's or another
# layer's); everything the .cpp files alone use is PRIVATE. A target that uses a library it
# has not declared then fails to compile instead of building by luck.
function(vantrelo_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vantrelo_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}"
                        " (dependencies go after PUBLIC or PRIVATE)")
  endif()
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# vantrelo_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [XVFB])
# A Qt Test executable registered with CTest. GUI tests run on the offscreen platform. An
# executable that cannot run its cases on this machine exits 77 (see TestSkip.h): CTest
# reports it as skipped, not passed.
function(vantrelo_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL_RUN" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  add_test(NAME ${name} COMMAND ${name})
  set(_env "QT_QPA_PLATFORM=offscreen" "LANG=C.UTF-8" ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" SKIP_RETURN_CODE 77)
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
  if(ARG_SERIAL_RUN)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
