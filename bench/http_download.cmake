if(TARGET calvoro_webserver)
  add_executable(bench_http_download ${CMAKE_CURRENT_LIST_DIR}/HttpDownloadBench.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
  target_link_libraries(bench_http_download PRIVATE webgrab foundation calvoro_webserver)
endif()
