calvoro_add_test(spell_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellModuleTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
  LIBS orthane_logic moduleclients htmldocument calvoro_dialogtests Qt6::Widgets
  LABELS spell-module)
if(TARGET spell_module)
  target_compile_definitions(spell_module PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_module Orthane Tesselin)
  set_tests_properties(spell_module PROPERTIES TIMEOUT 600)
endif()
