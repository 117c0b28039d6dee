calvoro_add_test(spell_download
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DictionaryDownloadTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpellModuleFixture.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
  LIBS orthane_logic calvoro_webserver calvoro_dialogtests ZLIB::ZLIB OpenSSL::Crypto Qt6::Widgets
  LABELS spell-module real-peer)
if(TARGET spell_download)
  target_compile_definitions(spell_download PRIVATE ORTHANE_MODULE="$<TARGET_FILE:Orthane>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(spell_download Orthane Tesselin)
endif()
