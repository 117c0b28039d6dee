# The spelling dialog over HTML, on a parsed document and in the real HTML editor.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(spell_html
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellHtmlTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
    ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
  LIBS spellcheck_html spellcheck_core moduleclients html calvoro_dialogtests Qt6::Widgets Qt6::Test
  LABELS spell-html)
if(TARGET spell_html)
  target_include_directories(spell_html PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
  target_compile_definitions(spell_html PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_html Orthane Tesselin)
  # The engine's library keeps allocations to the end, as in the editor's own tests.
  set_property(TEST spell_html APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
