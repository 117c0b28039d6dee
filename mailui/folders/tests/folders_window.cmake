include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(folders_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FoldersWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FoldersTestStore.cpp
  LIBS mailfolders calvoro_dialogtests Qt6::Test
  LABELS folders)
if(TARGET folders_window_test)
  store_test_modules(folders_window_test)
  target_compile_definitions(folders_window_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
endif()
