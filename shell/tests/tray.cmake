# The tray in-process: the main menu's entries, balloons from the queue, the marker scan
# and a simulated day of icon refreshes.
calvoro_add_test(tray_area_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayAreaTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS tray)
