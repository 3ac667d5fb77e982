# Faults, hostile input and the killed writer: the program as a whole under bad conditions.
set(_rel_dir ${CMAKE_CURRENT_LIST_DIR})
set(_rel_app ${_rel_dir}/AppUnderTest.h ${_rel_dir}/AppUnderTest.cpp)

if(VANTRELO_TEST_PTY)
vantrelo_test(rel_linkfaults
  SOURCES ${_rel_dir}/tst_linkfaults.cpp ${_rel_dir}/LinkFaultKit.h ${_rel_dir}/LinkFaultKit.cpp
          ${_rel_app}
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 180 SERIAL_RUN)
endif()

# Mounts a read-only bind and small disks in a mount namespace of its own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
vantrelo_test(rel_refusedwrite
  SOURCES ${_rel_dir}/tst_refusedwrite.cpp ${_rel_dir}/MountNamespace.h ${_rel_dir}/MountNamespace.cpp
          ${_rel_dir}/LinkFaultKit.h ${_rel_dir}/LinkFaultKit.cpp ${_rel_app}
  LIBS vantrelo_app vantrelo_windows vantrelo_testsupport TIMEOUT 120 SERIAL_RUN)
endif()

# A writer of settings in a loop, killed by the test at random moments.
add_executable(rel_settings_writer ${_rel_dir}/settings_writer.cpp ${_rel_dir}/WriterPlan.h
                                   ${_rel_dir}/WriterPlan.cpp)
target_link_libraries(rel_settings_writer PRIVATE vantrelo_core)
vantrelo_test(rel_killwrite
  SOURCES ${_rel_dir}/tst_killwrite.cpp ${_rel_dir}/WriterPlan.h ${_rel_dir}/WriterPlan.cpp
  LIBS vantrelo_core TIMEOUT 120)
add_dependencies(rel_killwrite rel_settings_writer)
target_compile_definitions(rel_killwrite PRIVATE WRITER_PATH="$<TARGET_FILE:rel_settings_writer>")

vantrelo_test(rel_hostilesettings
  SOURCES ${_rel_dir}/tst_hostilesettings.cpp ${_rel_dir}/HostileFiles.h ${_rel_dir}/HostileFiles.cpp
          ${_rel_app}
  LIBS vantrelo_app vantrelo_protocol vantrelo_testsupport TIMEOUT 300 SERIAL_RUN)

vantrelo_test(rel_hostileplans
  SOURCES ${_rel_dir}/tst_hostileplans.cpp ${_rel_dir}/HostileFiles.h ${_rel_dir}/HostileFiles.cpp
          ${_rel_app}
  LIBS vantrelo_app vantrelo_testsupport TIMEOUT 300 SERIAL_RUN)

# The real executable in its own folder: one copy at a time, hostile files at start.
vantrelo_test(rel_processes
  SOURCES ${_rel_dir}/tst_processes.cpp ${_rel_dir}/HostileFiles.h ${_rel_dir}/HostileFiles.cpp
  LIBS vantrelo_core TIMEOUT 120)
add_dependencies(rel_processes vantrelo)
target_compile_definitions(rel_processes PRIVATE VANTRELO_PATH="$<TARGET_FILE:vantrelo>")
