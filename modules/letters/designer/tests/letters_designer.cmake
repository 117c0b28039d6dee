# The letter composer as a user meets it: the module's object, the dialog with the real
# engine offscreen, its pages, files and registry values; screenshots go to screenshots/.
calvoro_add_test(letters_designer_test
  SOURCES ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterComposerFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplateDesignerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterCreatorDlgTest.cpp
  LIBS lettersdesigner calvoro_testmain calvoro_dialogtests
  LABELS templates-ui)
if(TARGET letters_designer_test)
  target_include_directories(letters_designer_test PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
  target_compile_definitions(letters_designer_test PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan" FOLIOSET_MODULE="$<TARGET_FILE:Folioset>")
  add_dependencies(letters_designer_test Folioset)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST letters_designer_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
