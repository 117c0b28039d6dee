# Icons drawn at run time (pictures saved under icons/ in the build folder) and the
# managed menus.
calvoro_add_test(tray_icons_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CountIconsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data/tray_icons.qrc
  LIBS foundation Qt6::Widgets calvoro_dialogtests
  LABELS tray)
if(TARGET tray_icons_test)
  set_target_properties(tray_icons_test PROPERTIES AUTORCC ON)
endif()
calvoro_add_test(tray_menus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ManagedMenuTest.cpp
  LIBS foundation Qt6::Widgets calvoro_dialogtests
  LABELS tray)
