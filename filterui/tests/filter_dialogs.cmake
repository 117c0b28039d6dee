# The filter editor, its detail dialogs, the general rules and the why-spam dialog, clicked
# through offscreen with the installed modules; screenshots go to screenshots/ of this
# build folder.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(filter_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterEditorTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GeneralRulesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WhySpamTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterDialogsFixture.cpp
  LIBS filterui calvoro_dialogtests
  LABELS filter-dialogs)
if(TARGET filter_dialogs_test)
  store_test_modules(filter_dialogs_test)
  target_compile_definitions(filter_dialogs_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  set_property(TEST filter_dialogs_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
