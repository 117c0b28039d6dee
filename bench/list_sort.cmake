add_executable(bench_list_sort ${CMAKE_CURRENT_LIST_DIR}/ListSortBench.cpp)
target_link_libraries(bench_list_sort PRIVATE controls)
