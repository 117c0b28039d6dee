calvoro_add_test(timeout_socket_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/CTimeOutSocketTest.cpp
  LIBS foundation calvoro_mailservers LABELS sockets)
calvoro_add_test(ssl_socket_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/CSslSocketTest.cpp
  LIBS foundation calvoro_mailservers LABELS sockets)
calvoro_add_test(mail_server_sockets_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailServerSocketTest.cpp
  LIBS foundation calvoro_mailservers LABELS sockets real-peer)
