# Setup's and Uninstall's helper client, acting itself and through the helper.
calvoro_add_test(admin_client_equality_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelperFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/AdminClientTest.cpp
  LIBS installcommon foundation platform Qt6::Core
  LABELS elevated-helper)
target_compile_definitions(admin_client_equality_test PRIVATE CALVORO_ADMIN_PROGRAM="$<TARGET_FILE:CalvoroAdmin>")
add_dependencies(admin_client_equality_test CalvoroAdmin)
