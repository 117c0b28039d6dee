# The preview files of every view against golden files, with the mail helper module the
# installation registers; and the previews shown in the real engine against the real web
# server of testsupport (zero requests while blocking), with screenshots in screenshots/.
calvoro_add_test(reader_preview_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderPreviewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PreviewFixtures.cpp
    ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
  LIBS readerpreview
  LABELS reader)
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(reader_preview_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderPreviewViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PreviewFixtures.cpp
    ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
  LIBS readerpreview calvoro_webserver Qt6::Test
  LABELS reader real-peer)
foreach(test IN ITEMS reader_preview_test reader_preview_view_test)
  if(TARGET ${test})
    target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
    target_compile_definitions(${test} PRIVATE
      LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
      GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden"
      TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CORVANE_MODULE="$<TARGET_FILE:Postrel>")
    add_dependencies(${test} Tesselin Postrel)
  endif()
endforeach()
if(TEST reader_preview_view_test)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST reader_preview_view_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
