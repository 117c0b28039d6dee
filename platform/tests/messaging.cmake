calvoro_add_test(messaging_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessagingTest.cpp
  LIBS platform Qt6::Core
  LABELS messages)
