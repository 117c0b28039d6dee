# The summaries and the maker's message rule, without a server.
calvoro_add_test(update_wizard_summary_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateSummaryTest.cpp
  LIBS upgradewizard calvoro_dialogtests
  LABELS update-wizard)
target_compile_definitions(update_wizard_summary_test PRIVATE
  CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
  SUMMARY_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/data/summary.html")

# The wizard clicked through as a user does, and its background run, against lighttpd
# serving a signed site.
calvoro_add_test(update_wizard_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateWizardTest.cpp
    ${CMAKE_SOURCE_DIR}/upgrade/tests/ListFixtures.cpp
    ${CMAKE_SOURCE_DIR}/modules/common/tests/DownloadTestServers.cpp
  LIBS upgradewizard calvoro_webserver calvoro_dialogtests ZLIB::ZLIB OpenSSL::Crypto
  LABELS update-wizard real-peer)
target_compile_definitions(update_wizard_test PRIVATE
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
add_dependencies(update_wizard_test Tesselin)
# The browser engine of the summary keeps process-wide allocations to the end and frees
# some of its own with a mismatched size; those are not ours. The screen is 800 by 600, the
# size the balloon's line budget is checked on.
if(TARGET update_wizard_test)
  set_property(TEST update_wizard_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1"
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/data/screen-800x600.json")
endif()
