# Mail with a letter template applied, sent through exim and read by Python's email package.
calvoro_add_test(letters_template_mail_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateMailTest.cpp ${CMAKE_SOURCE_DIR}/modules/letters/model/tests/TemplateFixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PythonMimeParser.cpp ${CMAKE_CURRENT_LIST_DIR}/MailHelperModuleEnvironment.cpp
  LIBS lettersmodel mail calvoro_mailservers
  LABELS templates-model real-peer)
if(TARGET letters_template_mail_test)
  target_compile_definitions(letters_template_mail_test PRIVATE
    LETTERS_CORPUS="${CMAKE_SOURCE_DIR}/modules/letters/model/tests/corpus"
    HTML_CORPUS="${CMAKE_SOURCE_DIR}/foundation/html/document/tests/corpus"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(letters_template_mail_test Postrel)
endif()
