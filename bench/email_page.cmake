add_executable(bench_email_page ${CMAKE_CURRENT_LIST_DIR}/EmailPageBench.cpp)
target_link_libraries(bench_email_page PRIVATE mailui)
target_compile_definitions(bench_email_page PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
