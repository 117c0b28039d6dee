# Reply subjects, quoting, the time-out rule, the password prompt through the dialog
# service, the responder's logs, ignore list and automated-mail rule, the outside reader's
# file, and the page's buttons, marks and check progress.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(server_operations_logic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerOperationsLogicTest.cpp
    ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp
  LIBS serverops calvoro_dialogtests
  LABELS server-ops)
if(TARGET server_operations_logic_test)
  set_target_properties(server_operations_logic_test PROPERTIES AUTOMOC ON)
  store_test_modules(server_operations_logic_test)
  target_compile_definitions(server_operations_logic_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
