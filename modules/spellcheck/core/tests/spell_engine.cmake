calvoro_add_test(spell_engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellEngineTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EngineFixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
