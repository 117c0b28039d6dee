# The main window's timer 5 starting the built live-update program in its background mode.
calvoro_add_test(background_upgrade_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackgroundUpgradeTest.cpp
  LIBS shellcore
  LABELS update-wizard)
if(TARGET background_upgrade_test)
  target_compile_definitions(background_upgrade_test PRIVATE UPGRADE_PROGRAM="$<TARGET_FILE:Upgrade>"
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(background_upgrade_test Upgrade)
endif()
