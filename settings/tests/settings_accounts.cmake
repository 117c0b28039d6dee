# The account pages and their "More settings" sheet, offscreen; screenshots go to
# screenshots/ of this build folder.
calvoro_add_test(settings_accounts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountPagesTest.cpp
  LIBS settings calvoro_dialogtests Qt6::Test
  LABELS settings-accounts)
if(TARGET settings_accounts_test)
  target_compile_definitions(settings_accounts_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
