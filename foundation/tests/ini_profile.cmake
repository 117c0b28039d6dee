calvoro_add_test(ini_profile_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniProfileTest.cpp
  LIBS foundation
  LABELS http)
