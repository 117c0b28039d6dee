# The reader opened from the main window's e-mail page, offscreen with the shipped English file.
calvoro_add_test(reader_wiring_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderWiringTest.cpp ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS reader)
if(TARGET reader_wiring_test)
  target_compile_definitions(reader_wiring_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST reader_wiring_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
