# The crash report dialog's OK against a real exim: delivered, refused, cancelled, unreadable.
calvoro_add_test(shell_extras_servers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrashReportServersTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ExtrasTestSupport.cpp
  LIBS shellextras foundation platform Qt6::Widgets calvoro_dialogtests calvoro_mailservers
  LABELS shell-extras real-peer)
if(TARGET shell_extras_servers_test)
  target_compile_definitions(shell_extras_servers_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  set_property(TEST shell_extras_servers_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
