calvoro_add_test(text_conversion
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextConversionTest.cpp
  LIBS platform
  LABELS base)
