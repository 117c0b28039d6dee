# The real program ended by a plug-in while it loads, and its next start.
calvoro_add_test(plugin_guard_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginGuardProcessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PluginTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/shell/tests/ProgramRun.cpp
  LIBS shellcore pluginhost foundation platform Qt6::Core
  LABELS plugins)
target_compile_definitions(plugin_guard_process_test PRIVATE ${CALVORO_TEST_PLUGIN_DEFINITIONS}
  CALVORO_PROGRAM="$<TARGET_FILE:calvoro>")
add_dependencies(plugin_guard_process_test calvoro Launch Falterix ${CALVORO_TEST_PLUGINS})
