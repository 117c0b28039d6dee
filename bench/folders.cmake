add_executable(bench_folders ${CMAKE_CURRENT_LIST_DIR}/FoldersBench.cpp
  ${CMAKE_SOURCE_DIR}/mail/tests/StoreTestInstall.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_folders PRIVATE mailfolders)
target_compile_definitions(bench_folders PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>" LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(bench_folders Tesselin Postrel)
