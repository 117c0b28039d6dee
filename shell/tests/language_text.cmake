# The language lines the main window gives to modules, offscreen.
calvoro_add_test(main_window_language_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageTextTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS mime-fidelity)
target_compile_definitions(main_window_language_text_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
