if(TARGET calvoro_webserver)
  add_executable(bench_liveupdate ${CMAKE_CURRENT_LIST_DIR}/LiveUpdateBench.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
  target_link_libraries(bench_liveupdate PRIVATE liveupdate calvoro_webserver OpenSSL::Crypto)
endif()
