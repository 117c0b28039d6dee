calvoro_add_test(spell_catalogue
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DictionaryCatalogueTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
  LIBS orthane_logic calvoro_dialogtests Qt6::Widgets
  LABELS spell-module)
if(TARGET spell_catalogue)
  target_compile_definitions(spell_catalogue PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_catalogue Orthane Tesselin)
endif()
