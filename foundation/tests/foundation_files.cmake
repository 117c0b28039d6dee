calvoro_add_test(foundation_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataFoldersTest.cpp
  LIBS foundation
  LABELS foundation-text)
