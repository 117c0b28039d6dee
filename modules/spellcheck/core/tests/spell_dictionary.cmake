calvoro_add_test(spell_dictionary
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DictionaryFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
