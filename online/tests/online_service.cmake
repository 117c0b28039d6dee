# The online library against the tracking service on loopback, with the update site that
# names it (real lighttpd) and the common functions module that fetches the list.
set(ONLINE_SERVICE_FIXTURE ${CMAKE_CURRENT_LIST_DIR}/OnlineServiceFixture.cpp
  ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp)
set(ONLINE_SERVICE_LIBS online_logic calvoro_onlineservice calvoro_webserver calvoro_dialogtests
  ZLIB::ZLIB OpenSSL::Crypto ${CMAKE_DL_LIBS})
calvoro_add_test(online_exchange_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnlineExchangeTest.cpp ${ONLINE_SERVICE_FIXTURE}
  LIBS ${ONLINE_SERVICE_LIBS}
  LABELS online-protocol real-peer)
calvoro_add_test(online_exports_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnlineExportsTest.cpp ${ONLINE_SERVICE_FIXTURE}
  LIBS ${ONLINE_SERVICE_LIBS}
  LABELS online-protocol real-peer)
foreach(online_test online_exchange_test online_exports_test)
  if(TARGET ${online_test})
    target_compile_definitions(${online_test} PRIVATE CVONLINE_LIBRARY="$<TARGET_FILE:CVOnline>"
      TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
    add_dependencies(${online_test} CVOnline Tesselin)
  endif()
endforeach()
