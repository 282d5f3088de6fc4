# Each desk is a program of its own, on the program's customer dialog and import.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(desk_driver ${CMAKE_CURRENT_SOURCE_DIR}/support/DeskDriver.cpp)
target_link_libraries(desk_driver PRIVATE brindo_pg_server orvane_records Qt6::Widgets)
set_target_properties(desk_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                      BUILD_RPATH "${BRINDO_APP_DIR}")
add_dependencies(${TEST_NAME} desk_driver)
brindo_test_env(${TEST_NAME} "DESK_DRIVER=$<TARGET_FILE:desk_driver>")
