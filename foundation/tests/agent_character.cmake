calvoro_add_test(agent_character_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AgentCharacterTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogTestSupport.cpp
  LIBS foundation
  LABELS worker)
