if(TARGET calvoro_mailservers)
  add_executable(bench_server_delete ${CMAKE_CURRENT_LIST_DIR}/ServerDeleteBench.cpp
    ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
  target_link_libraries(bench_server_delete PRIVATE serverops calvoro_mailservers)
  target_compile_definitions(bench_server_delete PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(bench_server_delete Tesselin Postrel)
endif()
