add_executable(bench_cal_panes ${CMAKE_CURRENT_LIST_DIR}/CalPanesBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_panes PRIVATE calendar_panes)
