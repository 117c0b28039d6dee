# The HTML view in the real engine against the real web server of testsupport, and the
# editor used as a person would; screenshots go to screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(html_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowserViewTest.cpp
  LIBS html calvoro_webserver Qt6::Test
  LABELS html real-peer)
calvoro_add_test(html_editor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/HtmlEditCtrlTest.cpp
  LIBS html Qt6::Test
  LABELS html)
# The engine's own library deletes some of its objects through a base without a virtual
# destructor and keeps process-wide allocations to the end; those are not our faults.
foreach(test IN ITEMS html_view_test html_editor_test)
  if(TEST ${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
  endif()
endforeach()
