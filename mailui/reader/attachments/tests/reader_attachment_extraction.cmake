include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(reader_attachment_extraction_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExtractMessageAttachmentsTest.cpp
  LIBS readerattachments
  LABELS reader)
if(TARGET reader_attachment_extraction_test)
  store_test_modules(reader_attachment_extraction_test)
endif()
