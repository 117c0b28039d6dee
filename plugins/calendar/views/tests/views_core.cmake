# The calendar view base: dates, collecting, layout and hit testing, mouse, commands, printing,
# and the balloons and addresses through the common functions module.
foreach(_views_test views_core:ViewsCoreTest views_print:ViewsPrintTest views_common_fun:CalendarCommonFunTest
    views_broken_module:BrokenModuleTest)
  string(REPLACE ":" ";" _parts ${_views_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(cal_${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_views calvoro_dialogtests
    LABELS cal-views-core)
  if(TARGET cal_${_name}_test)
    target_compile_definitions(cal_${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${PROJECT_SOURCE_DIR}/languages/English.lan"
      TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
    add_dependencies(cal_${_name}_test Tesselin)
    set_property(TEST cal_${_name}_test APPEND PROPERTY ENVIRONMENT TZ=UTC)
  endif()
endforeach()
