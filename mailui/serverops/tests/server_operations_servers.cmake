# The page's delete and body download against dovecot started by the test.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(server_operations_servers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerOperationsServersTest.cpp
    ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageServers.cpp
  LIBS serverops calvoro_mailservers calvoro_dialogtests
  LABELS server-ops real-peer)
if(TARGET server_operations_servers_test)
  store_test_modules(server_operations_servers_test)
  target_compile_definitions(server_operations_servers_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
