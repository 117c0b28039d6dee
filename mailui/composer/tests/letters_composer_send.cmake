find_package(Qt6 REQUIRED COMPONENTS Test)
# The letter composer from the composer's button, its message sent through exim started by
# the test.
calvoro_add_test(letters_composer_send_test
  SOURCES ${CMAKE_SOURCE_DIR}/foundation/html/tests/HtmlTestApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComposerTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/mail/tests/PythonMimeParser.cpp
    ${CMAKE_SOURCE_DIR}/mailui/sending/tests/SendingServers.cpp ${CMAKE_CURRENT_LIST_DIR}/LetterComposerSendTest.cpp
  LIBS composer mailui calvoro_mailservers calvoro_dialogtests Qt6::Test
  LABELS templates-ui real-peer)
if(TARGET letters_composer_send_test)
  target_include_directories(letters_composer_send_test PRIVATE ${CMAKE_SOURCE_DIR}/foundation/html/tests
    ${CMAKE_SOURCE_DIR}/mailui/composer/tests ${CMAKE_SOURCE_DIR}/mail/tests ${CMAKE_SOURCE_DIR}/mailui/sending/tests)
  target_compile_definitions(letters_composer_send_test PRIVATE
    LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan" FOLIOSET_MODULE="$<TARGET_FILE:Folioset>"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CORVANE_MODULE="$<TARGET_FILE:Postrel>"
    MISSIVAR_MODULE="$<TARGET_FILE:Missivar>")
  add_dependencies(letters_composer_send_test Folioset Tesselin Postrel Missivar)
  set_property(TEST letters_composer_send_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1")
endif()
