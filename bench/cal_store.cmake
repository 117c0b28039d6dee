add_executable(bench_cal_store ${CMAKE_CURRENT_LIST_DIR}/CalStoreBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_store PRIVATE calendar_store)
