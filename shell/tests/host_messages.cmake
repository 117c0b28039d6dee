# The main window's services to modules, offscreen, with the program's own modules installed;
# a second copy of the program writes a compose request from another process.
calvoro_add_test(host_messages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostMessagesTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests calvoro_mailservers
  LABELS host)
target_compile_definitions(host_messages_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
store_test_modules(host_messages_test)
