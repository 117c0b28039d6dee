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
endif()
