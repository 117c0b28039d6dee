calvoro_add_test(spell_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhoneticKeyTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WordDistanceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SpellTextTest.cpp
  LIBS spellcheck_core
  LABELS spell-core)
