calvoro_add_test(data_protection_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataProtectionTest.cpp
  LIBS platform Qt6::Core
  LABELS pop3)
