calvoro_add_test(store_records_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoredRecordsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreTestInstall.cpp
  LIBS mail ZLIB::ZLIB
  LABELS store)
target_compile_definitions(store_records_test PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
add_dependencies(store_records_test Tesselin)
