# The composer's helpers clicked through offscreen: signatures, the mailto handler with the
# real xdg-mime in the test's own XDG folders, temporary folders, the tracking menu and
# dialogs with a stand-in online library, and the emoticon picker in the real HTML view.
# Screenshots go to screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
if(CALVORO_BUILD_TESTS)
  # A library under the online library's file name, in a folder of its own, recording the
  # calls it gets.
  add_library(online_library_fixture SHARED ${CMAKE_CURRENT_LIST_DIR}/OnlineLibraryFixture.cpp)
  set_target_properties(online_library_fixture PROPERTIES OUTPUT_NAME CVOnline PREFIX "" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/online)
endif()
calvoro_add_test(composer_extras_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignatureTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MailtoHandlerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReaderTempFolderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmoticonIndexTest.cpp
  LIBS composerextras calvoro_dialogtests Qt6::Test
  LABELS composer)
if(TARGET composer_extras_test)
  add_dependencies(composer_extras_test online_library_fixture)
  target_compile_definitions(composer_extras_test PRIVATE
    ONLINE_FIXTURE_FOLDER="$<TARGET_FILE_DIR:online_library_fixture>")
endif()
calvoro_add_test(emoticon_picker_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmoticonPickerTest.cpp
  LIBS composerextras calvoro_dialogtests Qt6::Test
  LABELS composer)
if(TEST emoticon_picker_test)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST emoticon_picker_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
foreach(test IN ITEMS composer_extras_test emoticon_picker_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
  endif()
endforeach()
