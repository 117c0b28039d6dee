add_executable(bench_filters ${CMAKE_CURRENT_LIST_DIR}/FiltersBench.cpp)
target_link_libraries(bench_filters PRIVATE mail)
target_compile_definitions(bench_filters PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>")
add_dependencies(bench_filters Postrel)
