# The busy window of server requests and its busy bar.
calvoro_add_test(busy_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BusyDialogTest.cpp
  LIBS controls foundation calvoro_dialogtests
  LABELS online-protocol)
if(TARGET busy_dialog_test)
  target_compile_definitions(busy_dialog_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
