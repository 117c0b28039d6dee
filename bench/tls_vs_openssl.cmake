if(TARGET calvoro_mailservers)
  add_executable(bench_tls_vs_openssl ${CMAKE_CURRENT_LIST_DIR}/TlsVsOpenssl.cpp)
  target_link_libraries(bench_tls_vs_openssl PRIVATE foundation calvoro_mailservers)
endif()
