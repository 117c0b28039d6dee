calvoro_add_test(spell_word_lists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealWordListTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EngineFixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
if(TARGET spell_word_lists)
  target_compile_definitions(spell_word_lists PRIVATE SPELL_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}")
  set_tests_properties(spell_word_lists PROPERTIES TIMEOUT 300)
endif()
