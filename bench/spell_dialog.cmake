add_executable(bench_spell_dialog ${CMAKE_CURRENT_LIST_DIR}/SpellDialogBench.cpp)
target_link_libraries(bench_spell_dialog PRIVATE orthane_logic Qt6::Widgets)
