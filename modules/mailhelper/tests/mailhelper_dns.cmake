calvoro_add_test(mailhelper_dns_reply
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DnsReplyTest.cpp
  LIBS mailhelper_logic
  LABELS dns)
calvoro_add_test(mailhelper_dns_nsd
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MxLookupNsdTest.cpp
  LIBS mailhelper_logic calvoro_mailservers foundation platform Qt6::Core
  LABELS dns real-peer)
if(TARGET mailhelper_dns_nsd)
  # The built modules live in the program's "COM_modules" folder, which stands in for the
  # installation here.
  target_compile_definitions(mailhelper_dns_nsd PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>"
    NETROVE_INSTALL="${CMAKE_BINARY_DIR}/shell")
  add_dependencies(mailhelper_dns_nsd Postrel Netrove)
endif()
