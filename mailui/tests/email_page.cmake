# The e-mail page and its parts, clicked through offscreen; screenshots go to screenshots/
# of this build folder.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(email_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailPageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/EmailPageFixture.cpp
  LIBS mailui calvoro_dialogtests
  LABELS email-page)
if(TARGET email_page_test)
  # Copies to local folders read the sender through the installed modules.
  store_test_modules(email_page_test)
  target_compile_definitions(email_page_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
