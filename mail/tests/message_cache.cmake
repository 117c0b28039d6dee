calvoro_add_test(message_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageCacheTest.cpp
  LIBS mail
  LABELS pop3 durability)
