if(TARGET calvoro_onlineservice)
  add_executable(bench_online_tracked ${CMAKE_CURRENT_LIST_DIR}/OnlineTrackedBench.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
  target_link_libraries(bench_online_tracked PRIVATE online_logic calvoro_onlineservice)
  target_compile_definitions(bench_online_tracked PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
  add_dependencies(bench_online_tracked Tesselin)
endif()
