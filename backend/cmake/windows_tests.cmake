# The test suites of the Windows build, run under Wine by scripts/windows.sh: every suite that
# needs no window, no Linux process control or file system calls, plus tests/windows. A suite is
# left out when it includes what only Linux has (found here, so new suites need no list), or when
# it opens SQLite files by a char path of its own (the list below); scripts/windows_check.py
# writes a snapshot under Wine and reads it back on Linux instead. The fleet store's suites
# (tests/fleet, PostgreSQL) are Linux only: that build has no libpq.
set(CHAR_PATH_TESTS dir_query_test.cc snapshot_file_test.cc snapshot_tree_test.cc snapshot_names_test.cc
    path_forecast_test.cc)
set(LINUX_ONLY_PATTERN
    "#include (<(sys/[a-z]+|unistd|fcntl|poll|signal)\\.h>|\"(child_process|shell/bridge/reveal|platform/linux_[a-z]+)\\.h\")|OVELLE_BINARY|setenv|gtk_")
file(GLOB CANDIDATES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cc)
set(TEST_SOURCES)
foreach(source ${CANDIDATES})
  get_filename_component(name ${source} NAME)
  file(READ ${source} text)
  if(name IN_LIST CHAR_PATH_TESTS OR text MATCHES "${LINUX_ONLY_PATTERN}")
    continue()
  endif()
  list(APPEND TEST_SOURCES ${source})
endforeach()
file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*.cc)
add_executable(ovelle_tests ${TEST_SOURCES} ${WINDOWS_TEST_SOURCES})
target_include_directories(ovelle_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(ovelle_tests PRIVATE ovelle_shell GTest::gtest_main)
target_compile_definitions(ovelle_tests PRIVATE OVELLE_TEST_PAGE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/page")
set_target_properties(ovelle_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
