# Installing staged files, and the helper's update mode after staging from lighttpd, also
# killed at random moments.
calvoro_add_test(admin_update_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelperFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/AdminUpdateTest.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
  LIBS adminhelper calvoro_webserver ZLIB::ZLIB OpenSSL::Crypto
  LABELS elevated-helper real-peer)
target_compile_definitions(admin_update_test PRIVATE CALVORO_ADMIN_PROGRAM="$<TARGET_FILE:CalvoroAdmin>"
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" LAUNCH_PROGRAM="$<TARGET_FILE:Launch>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(admin_update_test CalvoroAdmin Launch Tesselin)
