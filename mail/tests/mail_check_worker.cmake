include(${CMAKE_CURRENT_LIST_DIR}/StoreTestModules.cmake.inc)
calvoro_add_test(mail_check_worker_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailCheckWorkerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MailCheckTestAccounts.cpp
  LIBS mail controls calvoro_mailservers
  LABELS worker real-peer engine-fixes)
if(TARGET mail_check_worker_test)
  store_test_modules(mail_check_worker_test)
  target_compile_definitions(mail_check_worker_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
