calvoro_add_test(agent_character_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AgentCharacterTest.cpp
  LIBS foundation calvoro_dialogtests
  LABELS worker)
