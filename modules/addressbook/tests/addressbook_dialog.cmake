calvoro_add_test(addressbook_dialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookDialogTest.cpp
  LIBS addressbook_logic moduleclients calvoro_dialogtests
  LABELS addressbook-ui)
if(TARGET addressbook_dialog)
  target_compile_definitions(addressbook_dialog PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(addressbook_dialog Missivar Postrel)
endif()
