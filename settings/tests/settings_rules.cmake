# The filter extras, white list, mobile device and auto-responder pages, offscreen, with
# the address book module installed; screenshots go to screenshots/ of this build folder.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(settings_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/RulesPagesTest.cpp
  LIBS settings calvoro_dialogtests Qt6::Test
  LABELS settings-rules)
if(TARGET settings_rules_test)
  store_test_modules(settings_rules_test)
  add_dependencies(settings_rules_test Missivar)
  target_compile_definitions(settings_rules_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
endif()
