calvoro_add_test(mailhelper_headers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailAddressParserTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MimeDateParserTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/HeaderWordDecoderTest.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-1)
