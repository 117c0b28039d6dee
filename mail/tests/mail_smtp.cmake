calvoro_add_test(mime_message_builder_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeMessageBuilderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp
  LIBS mail LABELS smtp)
calvoro_add_test(smtp_session_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpSessionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp
  LIBS mail calvoro_mailservers LABELS smtp real-peer)
calvoro_add_test(smtp_data_pieces_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpDataPiecesTest.cpp
  LIBS mail LABELS smtp)
