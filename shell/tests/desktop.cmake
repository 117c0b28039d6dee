# The real program on Xvfb with openbox and trayer: exit from the tray menu, no notification
# area, stale message sockets, a stored message on the command line; screenshots of the
# desktop go to screenshots/.
calvoro_add_test(desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp
  LIBS mail foundation platform Qt6::Gui
  LABELS newcomer-fixes engine-fixes)
if(TARGET desktop_test)
  target_compile_definitions(desktop_test PRIVATE CALVORO_PROGRAM="$<TARGET_FILE:calvoro>")
  add_dependencies(desktop_test calvoro Falterix)
  # Libraries of the desktop keep some allocations for the life of the process; the full
  # unwind lets the suppressions see which library made them.
  set_property(TEST desktop_test APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/desktop_leaks.supp:fast_unwind_on_malloc=0")
endif()
