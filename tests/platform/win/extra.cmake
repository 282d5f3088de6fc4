find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE Qt6::Test)
# The artwork's GIF writer, to make transparent GIFs the readers are checked against.
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/resources/art/GifWriter.cpp)
