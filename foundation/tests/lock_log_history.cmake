calvoro_add_test(lock_log_history_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LockLogHistoryTest.cpp
  LIBS foundation platform Qt6::Core
  LABELS messages)
