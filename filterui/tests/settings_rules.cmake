# The filter list page of the settings window, clicked through offscreen on the program's
# filter collection; its screenshot goes to screenshots/ of this build folder.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(filter_list_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterListPageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterDialogsFixture.cpp
  LIBS filterui calvoro_dialogtests
  LABELS settings-rules)
if(TARGET filter_list_page_test)
  store_test_modules(filter_list_page_test)
  target_compile_definitions(filter_list_page_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  set_property(TEST filter_list_page_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
# The same settings read back by the running mail check against dovecot and exim.
calvoro_add_test(settings_rules_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RulesEndToEndTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterDialogsFixture.cpp
    ${CMAKE_SOURCE_DIR}/mail/tests/MailCheckTestAccounts.cpp
  LIBS filterui serverops calvoro_dialogtests calvoro_mailservers
  LABELS settings-rules real-peer)
if(TARGET settings_rules_e2e_test)
  store_test_modules(settings_rules_e2e_test)
  target_compile_definitions(settings_rules_e2e_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  set_property(TEST settings_rules_e2e_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
