# A new account end to end: typed in the settings window with the SMTP server found through
# nsd, fetched by the program's mail check from dovecot and counted in the tray, used with
# exim.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(new_account_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NewAccountTest.cpp ${CMAKE_SOURCE_DIR}/settings/tests/SettingsTestProgram.cpp
  LIBS shellcore settings calvoro_dialogtests calvoro_mailservers
  LABELS settings-accounts real-peer)
if(TARGET new_account_test)
  store_test_modules(new_account_test)
  target_compile_definitions(new_account_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
