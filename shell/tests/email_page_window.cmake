# The e-mail page as a tab of the main window, offscreen with the shipped English file.
calvoro_add_test(email_page_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailPageWindowTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS email-page)
if(TARGET email_page_window_test)
  target_compile_definitions(email_page_window_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
