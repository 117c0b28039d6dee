# What the reading and signatures pages write, read back by the composer with the real
# HTML editor and the installed modules: a signature made in the signature editor, the
# kept copy and the subject text.
calvoro_add_test(settings_mail_composer_test
  SOURCES ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
    ${CMAKE_SOURCE_DIR}/mailui/composer/tests/ComposerTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/MailPagesComposerTest.cpp
  LIBS settings composer Qt6::Test
  LABELS settings-mail)
if(TARGET settings_mail_composer_test)
  target_include_directories(settings_mail_composer_test PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests
    ${CMAKE_SOURCE_DIR}/mailui/composer/tests)
  target_compile_definitions(settings_mail_composer_test PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CORVANE_MODULE="$<TARGET_FILE:Postrel>"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(settings_mail_composer_test Tesselin Postrel Missivar)
  # The HTML engine's own library deletes some of its objects through a base without a
  # virtual destructor and keeps process-wide allocations to the end; those are not ours.
  set_property(TEST settings_mail_composer_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
