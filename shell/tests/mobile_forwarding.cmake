# Forwarding to the mobile device through the real exim, with the module's answer; the mail
# helper module encodes the header words.
calvoro_add_test(mobile_forwarding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MobileForwardingTest.cpp
          ${CMAKE_SOURCE_DIR}/mail/tests/MailHelperModuleEnvironment.cpp
  LIBS shellcore foundation platform Qt6::Widgets calvoro_dialogtests calvoro_mailservers
  LABELS host real-peer)
target_compile_definitions(mobile_forwarding_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>")
add_dependencies(mobile_forwarding_test Postrel)
