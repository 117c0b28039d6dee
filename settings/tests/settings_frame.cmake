# The settings window, its task pane, the page base and the proxy page, clicked through
# offscreen; screenshots go to screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(settings_frame_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/SetupModalPageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TaskPaneTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowTest.cpp
  LIBS settings calvoro_dialogtests Qt6::Test
  LABELS settings-frame)
if(TARGET settings_frame_test)
  target_compile_definitions(settings_frame_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
