add_executable(bench_backup ${CMAKE_CURRENT_LIST_DIR}/BackupBench.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_backup PRIVATE backup_logic)
