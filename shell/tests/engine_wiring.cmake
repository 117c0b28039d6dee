# The tray's pause against a running mail check, and general rules read at start-up by the
# real program, against a real dovecot.
include(${CMAKE_SOURCE_DIR}/mail/tests/StoreTestModules.cmake.inc)
calvoro_add_test(engine_wiring_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineWiringTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramRun.cpp
  LIBS shellcore mail foundation platform Qt6::Widgets calvoro_mailservers
  LABELS engine-fixes real-peer)
if(TARGET engine_wiring_test)
  store_test_modules(engine_wiring_test)
  target_compile_definitions(engine_wiring_test PRIVATE CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan"
    CALVORO_PROGRAM="$<TARGET_FILE:calvoro>")
  add_dependencies(engine_wiring_test calvoro Falterix)
endif()
