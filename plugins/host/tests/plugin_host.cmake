# The plug-in host in the real main window, offscreen, with the test plug-ins.
calvoro_add_test(plugin_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginHostTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PluginTestSupport.cpp
  LIBS shellcore pluginhost foundation platform Qt6::Widgets calvoro_dialogtests
  LABELS plugins)
target_compile_definitions(plugin_host_test PRIVATE ${CALVORO_TEST_PLUGIN_DEFINITIONS})
add_dependencies(plugin_host_test ${CALVORO_TEST_PLUGINS})
