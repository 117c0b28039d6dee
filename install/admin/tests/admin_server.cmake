# The helper's server as pkexec starts it: the caller's socket, the command table and the
# path rule.
calvoro_add_test(admin_server_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelperFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/AdminServerTest.cpp
  LIBS installcommon foundation platform Qt6::Core
  LABELS elevated-helper)
target_compile_definitions(admin_server_test PRIVATE CALVORO_ADMIN_PROGRAM="$<TARGET_FILE:CalvoroAdmin>")
add_dependencies(admin_server_test CalvoroAdmin)
