# The language-text client of the modules without a language file.
calvoro_add_test(host_language_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostLanguageTextTest.cpp
  LIBS foundation calvoro_dialogtests
  LABELS online-protocol)
if(TARGET host_language_text_test)
  target_compile_definitions(host_language_text_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
