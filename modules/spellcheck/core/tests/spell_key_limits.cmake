calvoro_add_test(spell_key_limits
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyLimitTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
