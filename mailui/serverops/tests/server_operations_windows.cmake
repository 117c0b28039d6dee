# The password prompt and the address-book offer clicked through offscreen, with the real
# address-book module; screenshots go to screenshots/ of this build folder.
calvoro_add_test(server_operations_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerOperationsWindowsTest.cpp
    ${CMAKE_SOURCE_DIR}/mailui/tests/EmailPageFixture.cpp
  LIBS serverops calvoro_dialogtests
  LABELS server-ops)
if(TARGET server_operations_windows_test)
  target_compile_definitions(server_operations_windows_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>" CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(server_operations_windows_test Missivar Postrel)
endif()
