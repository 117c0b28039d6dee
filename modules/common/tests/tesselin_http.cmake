# Downloads, the update list and optional modules against real lighttpd and tinyproxy.
calvoro_add_test(tesselin_http_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadTestServers.cpp ${CMAKE_CURRENT_LIST_DIR}/TesselinDownloadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselinLiveUpdateTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FaultyHttpPeer.cpp
  LIBS webgrab foundation platform calvoro_webserver calvoro_dialogtests ZLIB::ZLIB OpenSSL::Crypto Qt6::Widgets
  LABELS http real-peer)
target_compile_definitions(tesselin_http_test PRIVATE
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(tesselin_http_test Tesselin)
