include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
calvoro_add_test(mail_check_interrupt_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailCheckInterruptTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WorkerTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptedPop3Peer.cpp
  LIBS mail calvoro_mailservers
  LABELS worker real-peer engine-fixes)
if(TARGET mail_check_interrupt_test)
  store_test_modules(mail_check_interrupt_test)
  target_compile_definitions(mail_check_interrupt_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
