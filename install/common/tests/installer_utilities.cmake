# The setup language table, registry trees, the rights test and the running-program probe.
calvoro_add_test(installer_utilities_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerUtilitiesTest.cpp
  LIBS installcommon
  LABELS elevated-helper)
