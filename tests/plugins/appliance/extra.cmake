# The catalogue classes linked directly, the shell for the loader, and the built module.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE appliance_core orvane_core Qt6::Test)
add_dependencies(${TEST_NAME} Appliance)
brindo_test_env(${TEST_NAME} "BRINDO_APPLIANCE_MODULE=$<TARGET_FILE:Appliance>")
