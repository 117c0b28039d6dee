# Labels on what a new user sees: the tray menu, the boxes, the access dialogs and the main
# window, offscreen with the shipped English file.
calvoro_add_test(labels_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LabelsTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS newcomer-fixes)
if(TARGET labels_test)
  target_compile_definitions(labels_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
