# The calendar plug-in: its arithmetic (once more under a German locale made by localedef),
# the main window and the alarm window offscreen on the settable clock, the settings page,
# the library loaded by the real main window and by the real program, and forwarding
# through the real exim. Screenshots stay in the build folder.
set(_cal_plugin_tests
  cal_plugin_logic:PluginLogicTest
  cal_plugin_window:CalendarWindowTest
  cal_plugin_alarm:AlarmWindowTest
  cal_plugin_settings:SettingsPageTest)
foreach(_plugin_test ${_cal_plugin_tests})
  string(REPLACE ":" ";" _parts ${_plugin_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_plugin calvoro_dialogtests
    LABELS cal-plugin)
  if(TARGET ${_name}_test)
    target_compile_definitions(${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
      CALVORO_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
    set_property(TEST ${_name}_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  endif()
endforeach()

if(TARGET cal_plugin_logic_test)
  set(_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
  add_test(NAME cal_plugin_locales_made
    COMMAND sh -c "mkdir -p '${_locales}' && localedef -i de_DE -f UTF-8 '${_locales}/de_DE.UTF-8'")
  set_tests_properties(cal_plugin_locales_made PROPERTIES FIXTURES_SETUP cal_plugin_locales LABELS cal-plugin)
  get_test_property(cal_plugin_logic_test ENVIRONMENT _environment)
  add_test(NAME cal_plugin_logic_de_DE_test COMMAND cal_plugin_logic_test)
  # glibc keeps the search list of a locale loaded from LOCPATH for the life of the process.
  set(_locale_leaks "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/plugins/calendar/dialogs/tests/sheet_locale_leaks.supp")
  set_tests_properties(cal_plugin_logic_de_DE_test PROPERTIES
    LABELS cal-plugin FIXTURES_REQUIRED cal_plugin_locales
    ENVIRONMENT "${_environment};LOCPATH=${_locales};LC_ALL=de_DE.UTF-8;${_locale_leaks}")
endif()

# The real library in the real main window, and the real program with the library beside it.
calvoro_add_test(cal_plugin_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalendarHostTest.cpp ${PROJECT_SOURCE_DIR}/shell/tests/ProgramRun.cpp
          ${PROJECT_SOURCE_DIR}/shell/tests/RecordingPrograms.cpp
  LIBS shellcore pluginhost foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS cal-plugin)
if(TARGET cal_plugin_host_test)
  target_compile_definitions(cal_plugin_host_test PRIVATE
    CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
    CALVORO_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots"
    CALENDAR_LIBRARY="$<TARGET_FILE:Calendar>" CALVORO_PROGRAM="$<TARGET_FILE:calvoro>")
  add_dependencies(cal_plugin_host_test Calendar calvoro Launch Falterix)
  set_property(TEST cal_plugin_host_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  add_test(NAME cal_plugin_host_de_DE_test COMMAND cal_plugin_host_test)
  get_test_property(cal_plugin_host_test ENVIRONMENT _environment)
  set_tests_properties(cal_plugin_host_de_DE_test PROPERTIES
    LABELS cal-plugin FIXTURES_REQUIRED cal_plugin_locales
    ENVIRONMENT "${_environment};LOCPATH=${CMAKE_CURRENT_BINARY_DIR}/locales;LC_ALL=de_DE.UTF-8;${_locale_leaks}")
endif()

# Due alarms handed to the real main window, which mails them through the real exim.
calvoro_add_test(cal_plugin_forwarding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlarmForwardingTest.cpp
          ${PROJECT_SOURCE_DIR}/mail/tests/MailHelperModuleEnvironment.cpp
  LIBS calendar_plugin shellcore foundation platform Qt6::Widgets calvoro_dialogtests calvoro_mailservers
  LABELS cal-plugin real-peer)
if(TARGET cal_plugin_forwarding_test)
  target_compile_definitions(cal_plugin_forwarding_test PRIVATE
    CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
    CALVORO_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(cal_plugin_forwarding_test Postrel)
  set_property(TEST cal_plugin_forwarding_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
endif()
