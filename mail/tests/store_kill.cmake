include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
add_executable(store_kill_child ${CMAKE_CURRENT_LIST_DIR}/StoreKillChild.cpp)
target_link_libraries(store_kill_child PRIVATE mail)
calvoro_add_test(store_kill_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreKillTest.cpp
  LIBS mail
  LABELS store durability)
store_test_modules(store_kill_test)
target_compile_definitions(store_kill_test PRIVATE STORE_KILL_CHILD="$<TARGET_FILE:store_kill_child>")
add_dependencies(store_kill_test store_kill_child)
