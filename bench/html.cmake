# The editor loading a large message and giving it back, and the headless document's
# parse, walk and serialise speed.
add_executable(bench_html_editor ${CMAKE_CURRENT_LIST_DIR}/HtmlEditorBench.cpp)
target_link_libraries(bench_html_editor PRIVATE html)
add_executable(bench_html_document ${CMAKE_CURRENT_LIST_DIR}/HtmlDocumentBench.cpp)
pkg_check_modules(BENCH_GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(bench_html_document PRIVATE htmldocument PkgConfig::BENCH_GUMBO)
