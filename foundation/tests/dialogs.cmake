calvoro_add_test(dialog_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogControlsTest.cpp
  LIBS foundation calvoro_dialogtests
  LABELS dialogs)
