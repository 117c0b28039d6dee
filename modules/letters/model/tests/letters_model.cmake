# Letter templates without windows: the HTML layer, template files, the parts and applying.
calvoro_add_test(letters_template_html_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateHtmlTest.cpp
  LIBS lettersmodel
  LABELS templates-model)
