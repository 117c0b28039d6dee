# The helper started through the real pkexec, with polkitd on a private system bus.
calvoro_add_test(admin_pkexec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdminPkexecTest.cpp
  LIBS moduleclients calvoro_mailservers foundation platform Qt6::Core
  LABELS elevated-helper)
target_compile_definitions(admin_pkexec_test PRIVATE CALVORO_ADMIN_PROGRAM="$<TARGET_FILE:CalvoroAdmin>")
add_dependencies(admin_pkexec_test CalvoroAdmin)
