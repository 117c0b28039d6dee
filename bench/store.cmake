add_executable(bench_store ${CMAKE_CURRENT_LIST_DIR}/StoreBench.cpp
  ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_store PRIVATE mail)
target_compile_definitions(bench_store PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>")
add_dependencies(bench_store Tesselin Postrel)
