# The tip of the day, the About page, the first-run wizard, the file viewer and the crash
# report dialog, offscreen and clicked as a person would; screenshots go to screenshots/ of
# this build folder.
calvoro_add_test(shell_extras_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExtrasWindowsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ExtrasTestSupport.cpp
  LIBS shellcore shellextras foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS shell-extras)
if(TARGET shell_extras_test)
  set_target_properties(shell_extras_test PROPERTIES AUTOMOC ON)
  target_compile_definitions(shell_extras_test PRIVATE CALVORO_SHELL_BINARY_DIR="${CMAKE_BINARY_DIR}/shell"
    CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(shell_extras_test ResourcesLibrary)
  # The browser engine keeps process-wide allocations to the end; those are not our leaks.
  set_property(TEST shell_extras_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
