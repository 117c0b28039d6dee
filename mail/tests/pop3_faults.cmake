calvoro_add_test(pop3_faults_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Pop3FaultTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ScriptedPop3Peer.cpp
  LIBS mail
  LABELS pop3 engine-fixes)
