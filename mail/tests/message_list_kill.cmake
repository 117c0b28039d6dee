include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
calvoro_add_test(message_list_kill_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageListKillTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WorkerTestProgram.cpp
  LIBS mail calvoro_mailservers
  LABELS durability real-peer)
if(TARGET message_list_kill_test)
  store_test_modules(message_list_kill_test)
  target_compile_definitions(message_list_kill_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
