add_executable(bench_settings_rules ${CMAKE_CURRENT_LIST_DIR}/SettingsRulesBench.cpp)
target_link_libraries(bench_settings_rules PRIVATE filterui)
target_compile_definitions(bench_settings_rules PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan")
