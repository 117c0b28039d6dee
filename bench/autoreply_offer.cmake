add_executable(bench_autoreply_offer ${CMAKE_CURRENT_LIST_DIR}/AutoReplyOfferBench.cpp
  ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_autoreply_offer PRIVATE serverops)
target_compile_definitions(bench_autoreply_offer PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>" LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(bench_autoreply_offer Tesselin Postrel)
