calvoro_add_test(addressbook_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookModuleTest.cpp
  LIBS addressbook_logic calvoro_dialogtests
  LABELS addressbook)
if(TARGET addressbook_module)
  target_compile_definitions(addressbook_module PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(addressbook_module Missivar Postrel)
endif()
