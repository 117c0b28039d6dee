include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
calvoro_add_test(store_recovery_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreRecoveryTest.cpp
  LIBS mail
  LABELS store durability)
store_test_modules(store_recovery_test)
