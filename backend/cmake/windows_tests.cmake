# The test suites of the Windows build: every suite that needs no window, no Linux process
# control (fork, signals) and no Linux file system, plus the Windows platform's own tests.
# scripts/windows.sh runs the result under Wine.
# Those that open SQLite files by a char path of the test's own (dir_query, snapshot_file,
# snapshot_tree, snapshot_writer) are left out too; scripts/windows_check.py writes a snapshot
# under Wine and reads it back on Linux instead.
set(LINUX_ONLY_TESTS bridge_test.cc cli_test.cc disk_scan_test.cc history_invoke_test.cc invoke_cli_test.cc
    linux_mountinfo_test.cc local_time_test.cc page_in_chromium_test.cc reveal_test.cc serve_door_test.cc
    dir_query_test.cc snapshot_file_test.cc snapshot_tree_test.cc snapshot_writer_test.cc)
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cc
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*.cc)
foreach(name ${LINUX_ONLY_TESTS})
  list(REMOVE_ITEM TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name})
endforeach()
add_executable(ovelle_tests ${TEST_SOURCES})
target_include_directories(ovelle_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(ovelle_tests PRIVATE ovelle_shell GTest::gtest_main)
target_compile_definitions(ovelle_tests PRIVATE OVELLE_TEST_PAGE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/page")
set_target_properties(ovelle_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
