# The wage classes linked directly, the shell for the loader, the built module, and the
# formula fuzz entry run over its seed corpus.
target_link_libraries(${TEST_NAME} PRIVATE payrill_core)
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/formula_fuzz.cpp)
target_compile_definitions(${TEST_NAME} PRIVATE
  BRINDO_FORMULA_CORPUS="${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/formula")
