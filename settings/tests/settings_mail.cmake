# The reading and sending pages, the mailto handler against the real xdg-mime and the
# signatures page with its editor, offscreen; screenshots go to screenshots/ of this build
# folder.
calvoro_add_test(settings_mail_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/MailPagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignaturePagesTest.cpp
  LIBS settings calvoro_dialogtests Qt6::Test
  LABELS settings-mail)
if(TARGET settings_mail_test)
  target_compile_definitions(settings_mail_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  # The HTML engine's own library deletes some of its objects through a base without a
  # virtual destructor and keeps process-wide allocations to the end; those are not ours.
  set_property(TEST settings_mail_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
