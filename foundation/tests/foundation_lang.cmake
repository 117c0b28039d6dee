calvoro_add_test(foundation_lang
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LangTest.cpp
  LIBS foundation Qt6::Widgets
  LABELS foundation-text)
target_compile_definitions(foundation_lang PRIVATE
  FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/data"
  LANGUAGES_DIR="${PROJECT_SOURCE_DIR}/languages")
