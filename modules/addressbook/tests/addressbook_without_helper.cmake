calvoro_add_test(addressbook_without_helper
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookWithoutHelperTest.cpp
  LIBS foundation calvoro_dialogtests
  LABELS addressbook)
if(TARGET addressbook_without_helper)
  target_compile_definitions(addressbook_without_helper PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(addressbook_without_helper Missivar)
endif()
