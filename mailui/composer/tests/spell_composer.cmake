# The composer's spell button, with the real HTML engine's application as the composer
# tests make it.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(spell_composer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellComposerTest.cpp ${CMAKE_SOURCE_DIR}/modules/spellcheck/tests/SpellModuleFixture.cpp
    ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp ${CMAKE_CURRENT_LIST_DIR}/ComposerTestSupport.cpp
  LIBS composer spellcheck_core calvoro_dialogtests Qt6::Test
  LABELS spell-module)
if(TARGET spell_composer)
  target_include_directories(spell_composer PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests)
  target_compile_definitions(spell_composer PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
    ORTHANE_MODULE="$<TARGET_FILE:Orthane>" TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(spell_composer Orthane Tesselin Postrel Missivar)
  # As for the composer's own tests: the engine's library keeps allocations to the end.
  set_property(TEST spell_composer APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
