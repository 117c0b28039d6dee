# The navigator, the event list and the task list clicked through offscreen on the settable
# clock, with a parent that saves as the main window does and every change read back from the
# layer files; printouts go to PDF and are looked at with pdftoppm, screenshots stay in the
# build folder.
foreach(_pane_test cal_navigator_pane:NavigatorPaneTest cal_event_list:EventListTest cal_task_list:TaskListTest)
  string(REPLACE ":" ";" _parts ${_pane_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_panes calvoro_dialogtests
    LABELS cal-panes)
  if(TARGET ${_name}_test)
    target_compile_definitions(${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
      CALVORO_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
    set_property(TEST ${_name}_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  endif()
endforeach()
