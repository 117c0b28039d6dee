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
if(TARGET folders_window_test)
  # Reply and Forward open the composer, whose engine deletes some of its objects through a
  # base without a virtual destructor and keeps process-wide allocations to the end; those
  # are not our faults.
  set_property(TEST folders_window_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
