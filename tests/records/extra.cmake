find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE orvane_records Qt6::Test)
# The send-SMS dialog talks to a real Kannel through the gateway library.
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared/net/NetPeers.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/KannelGateway.cpp)
add_dependencies(${TEST_NAME} smsapi)
