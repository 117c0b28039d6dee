# The composer's spell button in HTML mode, with the real HTML engine and a Polish
# dictionary in windows-1250.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(spell_html_composer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellHtmlComposerTest.cpp ${CMAKE_SOURCE_DIR}/modules/spellcheck/tests/SpellModuleFixture.cpp
    ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/ComposerTestSupport.cpp
  LIBS composer spellcheck_core calvoro_dialogtests Qt6::Test
  LABELS spell-html)
if(TARGET spell_html_composer)
  target_include_directories(spell_html_composer PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
  target_compile_definitions(spell_html_composer PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
    ORTHANE_MODULE="$<TARGET_FILE:Orthane>" TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(spell_html_composer Orthane Tesselin Postrel Missivar)
  # As for the composer's own tests: the engine's library keeps allocations to the end.
  set_property(TEST spell_html_composer APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
  set_tests_properties(spell_html_composer PROPERTIES TIMEOUT 600)
endif()
