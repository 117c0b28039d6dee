# The desktop's mailto links end in the program's composer: the handler switched on in the
# reading page, a link opened with xdg-open runs Launch, and the main window (this test
# program) opens the composer; everything in the test's own XDG folders.
calvoro_add_test(mailto_launch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailtoLaunchTest.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS settings-mail)
if(TARGET mailto_launch_test)
  add_dependencies(mailto_launch_test Launch)
  target_compile_definitions(mailto_launch_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
    LAUNCH_PROGRAM="$<TARGET_FILE:Launch>")
endif()
