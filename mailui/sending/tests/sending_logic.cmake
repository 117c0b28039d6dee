# Mailto links, tracking ids and tags, and the bodies of replies, forwards and bounces,
# without windows; the mail helper module registered as the installation does.
calvoro_add_test(sending_logic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailtoParserTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MessageTrackingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplyBodyTest.cpp ${CMAKE_SOURCE_DIR}/mail/tests/MailHelperModuleEnvironment.cpp
  LIBS sending
  LABELS sending)
if(TARGET sending_logic_test)
  target_compile_definitions(sending_logic_test PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(sending_logic_test Postrel)
endif()
