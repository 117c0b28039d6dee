# Imports of older reminder folders and of iCalendar files.
calendar_tests(LABEL cal-import LIBS calendar_store calvoro_dialogtests
  TESTS cal_reminder_import:ReminderImportTest cal_ical_import:ICalendarImportTest)
calendar_tests(LABEL cal-import LIBS calendar_import_dlg calvoro_dialogtests TESTS cal_import_dialog:ImportDialogTest)
foreach(_import_test cal_reminder_import_test cal_ical_import_test)
  if(TEST ${_import_test})
    set_property(TEST ${_import_test} APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin)
  endif()
endforeach()
# The reader against Python's icalendar package and libical on real files (references linked
# and run by this test only).
pkg_check_modules(LIBICAL IMPORTED_TARGET libical)
if(LIBICAL_FOUND)
  calendar_tests(LABEL cal-import LIBS calendar_store calvoro_dialogtests PkgConfig::LIBICAL
    TESTS cal_ical_reference:ICalendarReferenceTest)
  if(TEST cal_ical_reference_test)
    set_property(TEST cal_ical_reference_test APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin)
  endif()
endif()
