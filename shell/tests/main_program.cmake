# The main program in-process: the access password and its dialogs, the start-up checks,
# the activity log, the main window and its shut-down order.
calvoro_add_test(main_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccessPasswordTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS main)
target_compile_definitions(main_window_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")

# Real copies of the program: single copy and wake-up, refused command lines, the published
# window handle, the last-run date and the crash file.
calvoro_add_test(main_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainProcessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp
  LIBS shellcore foundation platform Qt6::Core
  LABELS main)
target_compile_definitions(main_process_test PRIVATE CALVORO_PROGRAM="$<TARGET_FILE:calvoro>"
  LAUNCH_PROGRAM="$<TARGET_FILE:Launch>")
add_dependencies(main_process_test calvoro Launch Falterix)

# The dialog presenter of the running program, offscreen.
calvoro_add_test(gui_dialog_presenter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuiDialogPresenterTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS main)

# The character's new-mail announcement on the settable clock, offscreen.
calvoro_add_test(agent_mail_announcer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AgentMailAnnouncerTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS main)
target_compile_definitions(agent_mail_announcer_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")

# The real program with a damaged settings store and with a settings folder it cannot write.
calvoro_add_test(settings_store_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreStartTest.cpp
  LIBS Qt6::Core
  LABELS newcomer-fixes)
target_compile_definitions(settings_store_start_test PRIVATE CALVORO_PROGRAM="$<TARGET_FILE:calvoro>"
  REGISTRY_PROBE="$<TARGET_FILE:registry_probe>")
add_dependencies(settings_store_start_test calvoro Launch Falterix registry_probe)
