# The general settings pages (general, update and backup, appearance, time and date, tray
# menu) clicked through offscreen, each applied value read back by the code that uses it,
# the start-up program's log-on delay and the main window's timer 5; screenshots go to
# screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(settings_general_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeneralSettingsFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingPrograms.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp ${CMAKE_SOURCE_DIR}/settings/tests/SettingsTestProgram.cpp
          ${CMAKE_CURRENT_LIST_DIR}/GeneralPageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TrayMenuPageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/UpgradePageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TimeAndAppearancePagesTest.cpp
  LIBS shellcore calvoro_dialogtests Qt6::Test
  LABELS settings-general)
if(TARGET settings_general_test)
  target_compile_definitions(settings_general_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    LAUNCH_PROGRAM="$<TARGET_FILE:Launch>")
  add_dependencies(settings_general_test Launch)
endif()
