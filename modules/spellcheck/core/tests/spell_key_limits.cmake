calvoro_add_test(spell_key_limits
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyLimitTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DictionaryBytes.cpp
  LIBS spellcheck_core
  LABELS spell-core)
if(TARGET spell_key_limits)
  # Millions of keys under the sanitizers.
  set_tests_properties(spell_key_limits PROPERTIES TIMEOUT 400)
endif()
