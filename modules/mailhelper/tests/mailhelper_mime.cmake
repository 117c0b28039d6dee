calvoro_add_test(mailhelper_mime
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeCorpusTest.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-2)
