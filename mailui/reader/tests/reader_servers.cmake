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
endif()
