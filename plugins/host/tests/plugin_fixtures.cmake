# Small plug-in libraries the host's tests load: recording plug-ins with every export, one
# that only names itself, one that exports none of them and one that ends the process while
# it loads. They keep the file names plug-ins have ("<name>.dll").
function(calvoro_test_plugin target file source)
  add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/${source})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${file}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${target})
  target_link_libraries(${target} PRIVATE foundation platform Qt6::Widgets)
endfunction()

function(calvoro_recording_plugin target file tag nameLine shortLine version)
  calvoro_test_plugin(${target} ${file} RecordingPlugin.cpp)
  target_compile_definitions(${target} PRIVATE PLUGIN_TAG="${tag}" PLUGIN_NAME_LINE=${nameLine}
    PLUGIN_SHORT_NAME_LINE=${shortLine} PLUGIN_VERSION=${version})
endfunction()

calvoro_recording_plugin(test_plugin_alpha Alpha Alpha 9990 9991 1.5)
calvoro_recording_plugin(test_plugin_beta Beta Beta 9992 9993 1.5)
calvoro_recording_plugin(test_plugin_gamma Gamma Gamma 9994 9995 1.5)
calvoro_recording_plugin(test_plugin_calendar Calendar Calendar 248 248 0.0)
calvoro_test_plugin(test_plugin_named Named NameOnlyPlugin.cpp)
calvoro_test_plugin(test_plugin_empty Empty EmptyPlugin.cpp)
calvoro_test_plugin(test_plugin_aborting Aborting AbortingPlugin.cpp)

# Shared with the plug-in settings page's tests.
set(CALVORO_TEST_PLUGINS test_plugin_alpha test_plugin_beta test_plugin_gamma test_plugin_calendar
  test_plugin_named test_plugin_empty test_plugin_aborting CACHE INTERNAL "")
set(CALVORO_TEST_PLUGIN_DEFINITIONS
  ALPHA_PLUGIN="$<TARGET_FILE:test_plugin_alpha>" BETA_PLUGIN="$<TARGET_FILE:test_plugin_beta>"
  GAMMA_PLUGIN="$<TARGET_FILE:test_plugin_gamma>" CALENDAR_PLUGIN="$<TARGET_FILE:test_plugin_calendar>"
  NAMED_PLUGIN="$<TARGET_FILE:test_plugin_named>" EMPTY_PLUGIN="$<TARGET_FILE:test_plugin_empty>"
  ABORTING_PLUGIN="$<TARGET_FILE:test_plugin_aborting>"
  CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan" CACHE INTERNAL "")
