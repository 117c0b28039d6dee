# The folders window's Bounce against nsd and exim started by the test.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(folders_bounce_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FoldersBounceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FoldersTestStore.cpp
  LIBS mailfolders calvoro_mailservers calvoro_dialogtests
  LABELS folders real-peer)
if(TARGET folders_bounce_test)
  store_test_modules(folders_bounce_test)
  target_compile_definitions(folders_bounce_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
