if(TARGET calvoro_mailservers)
  add_executable(bench_smtp_send ${CMAKE_CURRENT_LIST_DIR}/SmtpSendBench.cpp)
  target_link_libraries(bench_smtp_send PRIVATE mail calvoro_mailservers)
endif()
