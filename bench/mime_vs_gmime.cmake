# The mail helper reads the structure with GMime; the benchmark also runs GMime alone as
# the reference.
add_executable(bench_mime_vs_gmime ${CMAKE_CURRENT_LIST_DIR}/MimeVsGmime.cpp)
target_link_libraries(bench_mime_vs_gmime PRIVATE mailhelper_logic)
