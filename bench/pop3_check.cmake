if(TARGET calvoro_mailservers)
  add_executable(bench_pop3_check ${CMAKE_CURRENT_LIST_DIR}/Pop3CheckBench.cpp)
  target_link_libraries(bench_pop3_check PRIVATE mail calvoro_mailservers)
endif()
