# Letter templates without windows: the HTML layer, template files, the parts and applying.
calvoro_add_test(letters_template_html_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlTest.cpp
  LIBS lettersmodel
  LABELS templates-model)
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
