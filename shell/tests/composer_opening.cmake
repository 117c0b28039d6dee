# The main window opening composers: its File menu, the e-mail page's button and compose
# requests from other modules.
calvoro_add_test(composer_opening_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComposerOpeningTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS composer)
target_compile_definitions(composer_opening_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
