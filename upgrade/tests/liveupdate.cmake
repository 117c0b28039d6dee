# The update lists, the choice of files and the staged list, without a server.
calvoro_add_test(liveupdate_lists_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/LiveUpdateListTest.cpp
  LIBS liveupdate
  LABELS liveupdate)

# The downloader, the list refresh and the staging against real lighttpd.
calvoro_add_test(liveupdate_http_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/UpgradeHttpTest.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/FaultyHttpPeer.cpp
  LIBS liveupdate calvoro_webserver calvoro_dialogtests ZLIB::ZLIB OpenSSL::Crypto
  LABELS liveupdate real-peer)
target_compile_definitions(liveupdate_http_test PRIVATE
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(liveupdate_http_test Tesselin)

# The program itself: its instance lock, the merge, and background runs of its hidden wizard
# killed at random moments.
calvoro_add_test(liveupdate_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/UpgradeProgramTest.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
  LIBS liveupdate calvoro_webserver ZLIB::ZLIB OpenSSL::Crypto
  LABELS liveupdate update-wizard real-peer)
target_compile_definitions(liveupdate_program_test PRIVATE
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" UPGRADE_PROGRAM="$<TARGET_FILE:Upgrade>")
add_dependencies(liveupdate_program_test Tesselin Upgrade)
