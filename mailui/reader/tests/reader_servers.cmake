# The reader over messages of a POP3 account: deleting on dovecot started by the test.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(reader_servers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderServersTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderTestMessages.cpp
    ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageServers.cpp
  LIBS mailreader calvoro_mailservers calvoro_dialogtests
  LABELS reader real-peer)
if(TARGET reader_servers_test)
  store_test_modules(reader_servers_test)
  target_compile_definitions(reader_servers_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST reader_servers_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
