target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared/net/NetPeers.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/KannelGateway.cpp)
add_dependencies(${TEST_NAME} smsapi)
target_link_libraries(${TEST_NAME} PRIVATE ${CMAKE_DL_LIBS})
