# The picture resources stand in for a module's own, already loaded.
calvoro_add_test(message_box_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageBoxTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data/message_box_pictures.qrc
  LIBS controls calvoro_dialogtests
  LABELS dialogs)
if(TARGET message_box_test)
  set_target_properties(message_box_test PROPERTIES AUTORCC ON)
endif()
