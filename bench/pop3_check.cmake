if(TARGET calvoro_mailservers)
  add_executable(bench_pop3_check ${CMAKE_CURRENT_LIST_DIR}/Pop3CheckBench.cpp
    ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/EventLoopWait.cpp)
  target_link_libraries(bench_pop3_check PRIVATE mail calvoro_mailservers)
  target_compile_definitions(bench_pop3_check PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(bench_pop3_check Tesselin Postrel)
endif()
