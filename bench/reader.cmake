# The message reader opening a 10 MB HTML message, one with a 9 MB attachment and one with
# 200 attachments, with the worst stall of the window thread meanwhile.
add_executable(bench_reader ${CMAKE_CURRENT_LIST_DIR}/ReaderOpenBench.cpp
  ${CMAKE_SOURCE_DIR}/mailui/reader/tests/ReaderTestMessages.cpp
  ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_reader PRIVATE mailreader)
target_compile_definitions(bench_reader PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>" LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(bench_reader Tesselin Postrel)
