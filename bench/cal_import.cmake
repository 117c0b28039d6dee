add_executable(bench_cal_import ${CMAKE_CURRENT_LIST_DIR}/CalImportBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_import PRIVATE calendar_store)
