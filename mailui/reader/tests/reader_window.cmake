# The reader window offscreen with the built common functions and mail helper modules:
# openers, command guard, attachments, marks, message files, printing, view types and
# readers closed during extraction; screenshots go to screenshots/ of this build folder.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(reader_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderTestMessages.cpp
    ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp
  LIBS mailreader calvoro_dialogtests
  LABELS reader)
if(TARGET reader_window_test)
  store_test_modules(reader_window_test)
  target_compile_definitions(reader_window_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST reader_window_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
