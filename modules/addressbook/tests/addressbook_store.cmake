calvoro_add_test(addressbook_store
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookStoreTest.cpp
  LIBS addressbook_logic calvoro_dialogtests
  LABELS addressbook)
