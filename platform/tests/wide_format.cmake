calvoro_add_test(wide_format
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WideFormatTest.cpp
  LIBS platform
  LABELS base)
