# The composer sending through exim started by the test (STARTTLS, AUTH) with the real
# editor and modules, a library installed as the online library recording what it is asked
# to track, the progress window and error box, and Reply and Forward on the e-mail page for
# a message fetched from dovecot; screenshots go to screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
calvoro_add_test(sending_window_test
  SOURCES ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
    ${CMAKE_SOURCE_DIR}/mailui/composer/tests/ComposerTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/mail/tests/PythonMimeParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingServers.cpp ${CMAKE_CURRENT_LIST_DIR}/EmailPageReplyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComposerSendTest.cpp
  LIBS composer mailui calvoro_mailservers Qt6::Test
  LABELS sending real-peer)
if(TARGET sending_window_test)
  target_include_directories(sending_window_test PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests
    ${CMAKE_SOURCE_DIR}/mailui/composer/tests ${CMAKE_SOURCE_DIR}/mail/tests)
  target_compile_definitions(sending_window_test PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CORVANE_MODULE="$<TARGET_FILE:Postrel>"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>" ONLINE_FIXTURE="$<TARGET_FILE:online_library_fixture>")
  add_dependencies(sending_window_test Tesselin Postrel Missivar online_library_fixture)
  # The engine's own library deletes some of its objects through a base without a virtual
  # destructor and keeps process-wide allocations to the end; those are not our faults.
  set_property(TEST sending_window_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
