add_executable(bench_registry ${CMAKE_CURRENT_LIST_DIR}/RegistryBench.cpp)
target_link_libraries(bench_registry PRIVATE foundation)
