calvoro_add_test(mailhelper_codecs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Base64CodecTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QuotedPrintableCodecTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CramMd5Test.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-1)
