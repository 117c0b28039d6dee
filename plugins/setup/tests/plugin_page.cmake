# The plug-ins page against lighttpd with a signed live-update list and signed plug-ins,
# beside the running main window.
calvoro_add_test(plugin_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginPageTest.cpp ${CMAKE_SOURCE_DIR}/plugins/host/tests/PluginTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
  LIBS shellcore pluginsetup pluginhost webgrab foundation platform calvoro_webserver calvoro_dialogtests
    ZLIB::ZLIB OpenSSL::Crypto Qt6::Widgets
  LABELS plugins real-peer)
target_compile_definitions(plugin_page_test PRIVATE ${CALVORO_TEST_PLUGIN_DEFINITIONS}
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
target_include_directories(plugin_page_test PRIVATE ${CMAKE_SOURCE_DIR}/modules/common/tests)
add_dependencies(plugin_page_test Tesselin ${CALVORO_TEST_PLUGINS})
