# The spelling dialog correcting words of a large HTML message in the live editor.
add_executable(bench_spell_html ${CMAKE_CURRENT_LIST_DIR}/SpellHtmlBench.cpp)
target_link_libraries(bench_spell_html PRIVATE orthane_logic html Qt6::Widgets)
