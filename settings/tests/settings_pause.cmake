# The settings window against the real mail-check worker: the account pages pause it.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(settings_pause_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsPauseTest.cpp ${CMAKE_SOURCE_DIR}/mail/tests/WorkerTestProgram.cpp
  LIBS settings
  LABELS settings-frame)
if(TARGET settings_pause_test)
  store_test_modules(settings_pause_test)
  target_compile_definitions(settings_pause_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
