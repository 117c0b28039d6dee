calvoro_add_test(spell_save_crash
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveCrashTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
