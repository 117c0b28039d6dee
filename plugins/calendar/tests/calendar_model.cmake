# The record, its recurrence and alarms, and the layer file format.
foreach(_calendar_test cal_recurrence:RecurrenceTest cal_alarms:AlarmAndTextTest cal_layer_file:LayerFileTest)
  string(REPLACE ":" ";" _parts ${_calendar_test})
  list(GET _parts 0 _name)
  list(GET _parts 1 _source)
  calvoro_add_test(${_name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
    LIBS calendar_model
    LABELS cal-model)
  if(TARGET ${_name}_test)
    target_compile_definitions(${_name}_test PRIVATE
      CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
      CALENDAR_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
  endif()
endforeach()
