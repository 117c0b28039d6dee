calvoro_add_test(platform_dates
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DateTimeTest.cpp
  LIBS platform
  LABELS foundation-text)
