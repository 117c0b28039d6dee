find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(reader_attachments_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AttachmentsDialogTest.cpp
  LIBS readerattachments calvoro_dialogtests Qt6::Test
  LABELS reader)
if(TARGET reader_attachments_dialog_test)
  target_compile_definitions(reader_attachments_dialog_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
