# The calendar's views and pickers, clicked through on a small store: day, week, multi-week,
# month, the small month calendar, the date and time pickers, their menus, printouts and
# screenshots (left in the build folder).
foreach(_views_test views_timeline:TimelineViewsTest views_grid:GridViewsTest views_pickers:PickersTest
    views_together:ViewsTogetherTest)
  string(REPLACE ":" ";" _parts ${_views_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(cal_${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_views calvoro_dialogtests
    LABELS cal-views)
  if(TARGET cal_${_name}_test)
    target_compile_definitions(cal_${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
      CALVORO_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots"
      TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
    add_dependencies(cal_${_name}_test Tesselin)
    set_property(TEST cal_${_name}_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  endif()
endforeach()
