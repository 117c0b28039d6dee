calvoro_add_test(white_list_address_book_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WhiteListAddressBookTest.cpp
  LIBS mail calvoro_dialogtests
  LABELS addressbook)
if(TARGET white_list_address_book_test)
  target_compile_definitions(white_list_address_book_test PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(white_list_address_book_test Missivar Postrel)
endif()
