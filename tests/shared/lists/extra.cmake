find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE Qt6::Test)
