# Hunspell is the reference; only this benchmark links it.
pkg_check_modules(HUNSPELL IMPORTED_TARGET hunspell)
if(HUNSPELL_FOUND)
  add_executable(bench_spell_vs_hunspell ${CMAKE_CURRENT_LIST_DIR}/SpellVsHunspell.cpp)
  target_link_libraries(bench_spell_vs_hunspell PRIVATE spellcheck_core PkgConfig::HUNSPELL)
  target_compile_definitions(bench_spell_vs_hunspell PRIVATE
    SPELL_TEST_DATA="${CMAKE_SOURCE_DIR}/modules/spellcheck/core/tests")
endif()
