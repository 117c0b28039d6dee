# The headless HTML document: parsing limits, serialising, text, the interfaces and a corpus
# of mail HTML read and written back.
calvoro_add_test(html_headless_document_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlessDocumentTest.cpp
  LIBS htmldocument
  LABELS html)
if(TARGET html_headless_document_test)
  target_compile_definitions(html_headless_document_test PRIVATE HTML_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")
endif()
