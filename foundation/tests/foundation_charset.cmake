calvoro_add_test(foundation_charset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MultiLanguageTest.cpp
  LIBS foundation PkgConfig::ICU_UC
  LABELS foundation-text)
