# Every language line the sources ask for is in the shipped English file.
calvoro_add_test(language_lines_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageLinesTest.cpp
  LIBS foundation platform Qt6::Core
  LABELS newcomer-fixes)
target_compile_definitions(language_lines_test PRIVATE CALVORO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
