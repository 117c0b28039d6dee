# The profile-side helper of the backup tests: one profile per process.
if(CALVORO_BUILD_TESTS)
  add_executable(backup_driver ${CMAKE_CURRENT_LIST_DIR}/BackupDriver.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/ScriptedDialogPresenter.cpp)
  target_link_libraries(backup_driver PRIVATE backup_logic calendar_store)
  target_compile_definitions(backup_driver PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
    CORVANE_MODULE="$<TARGET_FILE:Postrel>" CALVORO_ENGLISH_LAN="${CMAKE_SOURCE_DIR}/languages/English.lan")
  add_dependencies(backup_driver Missivar Postrel)
endif()

calvoro_add_test(backup_formats
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryExportTextTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BackupRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderMirrorTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BackupStepsTest.cpp
  LIBS backup_logic
  LABELS backup)

calvoro_add_test(backup_round_trip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupRoundTripTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProfileProcess.cpp
  LIBS backup_logic
  LABELS backup)

calvoro_add_test(backup_kill
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupKillTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProfileProcess.cpp
  LIBS backup_logic
  LABELS backup)

foreach(test backup_round_trip backup_kill)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE BACKUP_DRIVER="$<TARGET_FILE:backup_driver>"
      BACKUP_PROGRAM="$<TARGET_FILE:BackUp>")
    add_dependencies(${test} backup_driver BackUp)
  endif()
endforeach()
