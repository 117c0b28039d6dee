# The page driving the real mail-check worker against dovecot and exim started by the test.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(email_page_servers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailPageServersTest.cpp ${CMAKE_CURRENT_LIST_DIR}/EmailPageFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmailPageServers.cpp
  LIBS mailui calvoro_mailservers calvoro_dialogtests
  LABELS email-page real-peer)
if(TARGET email_page_servers_test)
  store_test_modules(email_page_servers_test)
  target_compile_definitions(email_page_servers_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
