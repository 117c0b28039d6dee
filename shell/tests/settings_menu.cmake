# The ways into the settings window from the main window: its Configuration menu and the
# tray's customise item behind the access password.
calvoro_add_test(settings_menu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsMenuTest.cpp
  LIBS shellcore settings foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS settings-frame)
target_compile_definitions(settings_menu_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
