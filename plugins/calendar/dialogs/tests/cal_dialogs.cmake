# The item sheet: the event, task and recurrence pages clicked through offscreen, with the
# records read back from their layer files. The locale test runs once per locale, with the
# locales made by localedef into the build folder first.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(_dialog_test cal_item_pages:ItemPagesTest cal_recurrence_page:RecurrencePageTest cal_sheet_locales:LocaleRoundTripTest)
  string(REPLACE ":" ";" _parts ${_dialog_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_dialogs calvoro_dialogtests Qt6::Test
    LABELS cal-dialogs)
  if(TARGET ${_name}_test)
    target_compile_definitions(${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan")
    set_property(TEST ${_name}_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  endif()
endforeach()
if(TARGET cal_sheet_locales_test)
  set(_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
  add_test(NAME cal_sheet_locales_made
    COMMAND sh -c "mkdir -p '${_locales}' && localedef -i en_US -f UTF-8 '${_locales}/en_US.UTF-8' && localedef -i de_DE -f UTF-8 '${_locales}/de_DE.UTF-8'")
  set_tests_properties(cal_sheet_locales_made PROPERTIES FIXTURES_SETUP cal_sheet_locales LABELS cal-dialogs)
  get_test_property(cal_sheet_locales_test ENVIRONMENT _environment)
  set_tests_properties(cal_sheet_locales_test PROPERTIES FIXTURES_REQUIRED cal_sheet_locales)
  set(_leaks "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/sheet_locale_leaks.supp")
  set_property(TEST cal_sheet_locales_test APPEND PROPERTY ENVIRONMENT LOCPATH=${_locales} LC_ALL=C ${_leaks})
  foreach(_locale en_US de_DE)
    add_test(NAME cal_sheet_locales_${_locale}_test COMMAND cal_sheet_locales_test)
    set_tests_properties(cal_sheet_locales_${_locale}_test PROPERTIES
      LABELS cal-dialogs FIXTURES_REQUIRED cal_sheet_locales
      ENVIRONMENT "${_environment};LOCPATH=${_locales};LC_ALL=${_locale}.UTF-8;${_leaks}")
  endforeach()
endif()
