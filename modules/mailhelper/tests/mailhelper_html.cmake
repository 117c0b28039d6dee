calvoro_add_test(mailhelper_html
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlProcessingTest.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-2)
