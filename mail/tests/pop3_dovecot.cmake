calvoro_add_test(pop3_dovecot_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Pop3DovecotTest.cpp
  LIBS mail calvoro_mailservers
  LABELS pop3 real-peer engine-fixes)
