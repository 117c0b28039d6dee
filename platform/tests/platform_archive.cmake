calvoro_add_test(platform_archive
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveTest.cpp
  LIBS platform
  LABELS foundation-text)
