# The calendar plug-in: the library loaded up to the first painted month, the alarm tick and
# a backlog of missed alarms, over the benchmark store.
add_executable(bench_cal_plugin_open ${CMAKE_CURRENT_LIST_DIR}/CalPluginOpenBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_plugin_open PRIVATE calendar_store foundation platform Qt6::Widgets ${CMAKE_DL_LIBS})
target_compile_definitions(bench_cal_plugin_open PRIVATE CALENDAR_LIBRARY="$<TARGET_FILE:Calendar>")
add_dependencies(bench_cal_plugin_open Calendar)

add_executable(bench_cal_alarm ${CMAKE_CURRENT_LIST_DIR}/CalAlarmBench.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_cal_alarm PRIVATE calendar_plugin)
