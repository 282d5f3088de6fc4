find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE orvane_records Qt6::Test)
