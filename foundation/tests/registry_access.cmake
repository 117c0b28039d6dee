calvoro_add_test(registry_access_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryAccessTest.cpp
  LIBS foundation
  LABELS base)
