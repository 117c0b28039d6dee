# The main window's menu item that starts the backup program.
calvoro_add_test(backup_menu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeneralSettingsFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingPrograms.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp ${CMAKE_SOURCE_DIR}/settings/tests/SettingsTestProgram.cpp
          ${CMAKE_CURRENT_LIST_DIR}/BackupMenuTest.cpp
  LIBS shellcore calvoro_dialogtests
  LABELS backup)
if(TARGET backup_menu_test)
  target_compile_definitions(backup_menu_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    LAUNCH_PROGRAM="$<TARGET_FILE:Launch>")
endif()
