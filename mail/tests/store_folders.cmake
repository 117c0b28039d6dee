include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
calvoro_add_test(store_folders_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FolderStoreTest.cpp
  LIBS mail
  LABELS store engine-fixes)
store_test_modules(store_folders_test)
