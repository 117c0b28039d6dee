add_executable(bench_cal_views ${CMAKE_CURRENT_LIST_DIR}/CalViewsBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_views PRIVATE calendar_views)
