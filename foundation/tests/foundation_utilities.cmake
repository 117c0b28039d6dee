calvoro_add_test(foundation_utilities
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UtilitiesTest.cpp
  LIBS foundation ZLIB::ZLIB
  LABELS foundation-text)
target_compile_definitions(foundation_utilities PRIVATE LANGUAGES_DIR="${PROJECT_SOURCE_DIR}/languages")
