include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
find_package(ZLIB REQUIRED)
calvoro_add_test(store_records_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoredRecordsTest.cpp
  LIBS mail ZLIB::ZLIB
  LABELS store)
store_test_modules(store_records_test)
