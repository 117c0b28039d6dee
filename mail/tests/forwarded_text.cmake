calvoro_add_test(forwarded_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ForwardedTextTest.cpp
  LIBS mail
  LABELS worker)
