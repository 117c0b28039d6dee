# The composer sending separately to 100 recipients through exim, and the reply page of a
# large HTML message.
if(TARGET calvoro_mailservers)
  add_executable(bench_sending ${CMAKE_CURRENT_LIST_DIR}/SendingBench.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
  target_link_libraries(bench_sending PRIVATE composer calvoro_mailservers)
  target_compile_definitions(bench_sending PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
  add_dependencies(bench_sending Missivar Postrel Tesselin)
endif()
