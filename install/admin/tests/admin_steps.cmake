# The helper's command line, update steps, migration and its windows, in the test process.
calvoro_add_test(admin_steps_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelperFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/AdminStepsTest.cpp
  LIBS adminhelper calvoro_dialogtests
  LABELS elevated-helper)
target_compile_definitions(admin_steps_test PRIVATE CALVORO_ADMIN_PROGRAM="$<TARGET_FILE:CalvoroAdmin>"
  CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
