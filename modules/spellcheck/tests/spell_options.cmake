# The spell checker's options sheet clicked through, opened by the module.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(spell_options
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellOptionsSheetTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
  LIBS orthane_logic moduleclients calvoro_dialogtests Qt6::Widgets Qt6::Test
  LABELS spell-html)
if(TARGET spell_options)
  target_compile_definitions(spell_options PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_options Orthane Tesselin)
  set_tests_properties(spell_options PROPERTIES TIMEOUT 600)
endif()
