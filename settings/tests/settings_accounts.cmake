# The account pages and their "More settings" sheet, offscreen; screenshots go to
# screenshots/ of this build folder.
calvoro_add_test(settings_accounts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountPagesTest.cpp
  LIBS settings calvoro_dialogtests Qt6::Test
  LABELS settings-accounts)
if(TARGET settings_accounts_test)
  target_compile_definitions(settings_accounts_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
# The SMTP server proposal against a real name server (nsd, loopback).
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(settings_smtp_detection_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/SmtpDetectionTest.cpp
  LIBS settings calvoro_dialogtests calvoro_mailservers Qt6::Test
  LABELS settings-accounts real-peer)
if(TARGET settings_smtp_detection_test)
  store_test_modules(settings_smtp_detection_test)
  target_compile_definitions(settings_smtp_detection_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
