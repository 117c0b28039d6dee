calvoro_add_test(string_helpers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StringHelpersTest.cpp
  LIBS foundation
  LABELS base)
