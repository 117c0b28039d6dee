# Letter templates without windows: the HTML layer, template files, the parts and applying.
calvoro_add_test(letters_template_html_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlTest.cpp
  LIBS lettersmodel
  LABELS templates-model)
calvoro_add_test(letters_template_file_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LetterTemplateFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TemplateFixture.cpp
  LIBS lettersmodel
  LABELS templates-model)
