# The host with a settings store where its key cannot be made.
calvoro_add_test(plugins_key_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginsKeyTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PluginTestSupport.cpp
  LIBS pluginhost foundation platform Qt6::Widgets
  LABELS plugins)
target_compile_definitions(plugins_key_test PRIVATE ${CALVORO_TEST_PLUGIN_DEFINITIONS})
add_dependencies(plugins_key_test ${CALVORO_TEST_PLUGINS})
