calvoro_add_test(mailhelper_mime
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeCorpusTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AnsiTextTest.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-2)
