# The composer: its logic without a window, and the window clicked through offscreen with
# the real editor and the installed modules; screenshots go to screenshots/ of this build
# folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(composer_logic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComposerLogicTest.cpp
  LIBS composer
  LABELS composer)
calvoro_add_test(composer_window_test
  SOURCES ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/ComposerTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComposerWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ComposerEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComposerDraftTest.cpp
  LIBS composer Qt6::Test
  LABELS composer)
if(TARGET composer_window_test)
  target_include_directories(composer_window_test PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
  target_compile_definitions(composer_window_test PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CORVANE_MODULE="$<TARGET_FILE:Postrel>"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(composer_window_test Tesselin Postrel Missivar)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST composer_window_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
