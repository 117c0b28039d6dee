include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(folders_logic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FolderLogicTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FoldersTestStore.cpp
  LIBS mailfolders calvoro_dialogtests
  LABELS folders)
if(TARGET folders_logic_test)
  store_test_modules(folders_logic_test)
  target_compile_definitions(folders_logic_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
