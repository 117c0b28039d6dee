calvoro_add_test(account_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountSettingsTest.cpp
  LIBS mail
  LABELS pop3)
