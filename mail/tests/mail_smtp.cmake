calvoro_add_test(mime_message_builder_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeMessageBuilderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MailHelperModuleEnvironment.cpp
  LIBS mail LABELS smtp engine-fixes)
calvoro_add_test(smtp_session_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpSessionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MailHelperModuleEnvironment.cpp
  LIBS mail calvoro_mailservers LABELS smtp real-peer engine-fixes)
calvoro_add_test(smtp_data_pieces_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpDataPiecesTest.cpp
  LIBS mail LABELS smtp)
calvoro_add_test(smtp_pop3_end_to_end_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpPop3EndToEndTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MailHelperModuleEnvironment.cpp
  LIBS mail calvoro_mailservers LABELS smtp real-peer)
foreach(program mime_message_builder_tests smtp_session_tests smtp_pop3_end_to_end_test)
  target_compile_definitions(${program} PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(${program} Postrel)
endforeach()
