calvoro_add_test(dialog_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogControlsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogTestSupport.cpp
  LIBS foundation
  LABELS dialogs)
calvoro_add_test(message_box_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageBoxTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogTestSupport.cpp
  LIBS foundation
  LABELS dialogs)
