# Letter templates without windows: the HTML layer, template files, the parts and applying.
calvoro_add_test(letters_template_html_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlHeadless.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlValuesTest.cpp
  LIBS lettersmodel
  LABELS templates-model)
# The same document tests on the page shown in the editor.
calvoro_add_test(letters_template_html_live_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlLive.cpp
          ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
  LIBS lettersmodel html
  LABELS templates-model)
if(TEST letters_template_html_live_test)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST letters_template_html_live_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
calvoro_add_test(letters_template_file_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LetterTemplateFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateFixture.cpp
  LIBS lettersmodel
  LABELS templates-model)
calvoro_add_test(letters_template_apply_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateApplyTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateFixture.cpp
  LIBS lettersmodel
  LABELS templates-model)
if(TARGET letters_template_apply_test)
  target_compile_definitions(letters_template_apply_test PRIVATE
    LETTERS_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus"
    HTML_CORPUS="${CMAKE_SOURCE_DIR}/foundation/html/document/tests/corpus")
endif()
if(CALVORO_BUILD_TESTS)
  add_executable(letters_template_save_child ${CMAKE_CURRENT_LIST_DIR}/TemplateSaveChild.cpp)
  target_link_libraries(letters_template_save_child PRIVATE lettersmodel)
endif()
calvoro_add_test(letters_template_save_kill_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateSaveKillTest.cpp
  LIBS lettersmodel
  LABELS templates-model durability)
if(TARGET letters_template_save_kill_test)
  target_compile_definitions(letters_template_save_kill_test PRIVATE
    TEMPLATE_SAVE_CHILD="$<TARGET_FILE:letters_template_save_child>")
  add_dependencies(letters_template_save_kill_test letters_template_save_child)
endif()
calvoro_add_test(letters_template_parts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplatePartsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateFixture.cpp
  LIBS lettersmodel
  LABELS templates-model)
