find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(spell_dialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpellDialogTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
  LIBS orthane_logic moduleclients calvoro_dialogtests Qt6::Widgets Qt6::Test
  LABELS spell-module)
if(TARGET spell_dialog)
  target_compile_definitions(spell_dialog PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_dialog Orthane Tesselin)
endif()
