# The access-password page against the program's real prompt, lock and settings store.
calvoro_add_test(security_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SecurityPageTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS settings-security)
if(TARGET security_page_test)
  target_compile_definitions(security_page_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
