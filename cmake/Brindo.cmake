# Shared CMake helpers: the program folder and test executables.

# Copies resources/app/ (images\, res\, templet\, data\, default settings) into the
# program folder. Files already there are refreshed only when the source is newer, so
# settings a user changed in the build's program folder are not overwritten by a rebuild
# of an unchanged source.
function(brindo_add_program_folder)
  file(GLOB_RECURSE app_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources/app
       ${CMAKE_SOURCE_DIR}/resources/app/*)
  set(outputs)
  foreach(f ${app_files})
    set(src ${CMAKE_SOURCE_DIR}/resources/app/${f})
    set(dst ${BRINDO_APP_DIR}/${f})
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
                       DEPENDS ${src} VERBATIM)
    list(APPEND outputs ${dst})
  endforeach()
  add_custom_target(program_folder ALL DEPENDS ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRINDO_APP_DIR}/data ${BRINDO_APP_DIR}/mailrecv)
endfunction()

# One test executable per folder under tests/: brindo_add_test(<name> <folder> [LIBS ...] [ENV ...]).
function(brindo_add_test name folder)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        BUILD_RPATH "${BRINDO_APP_DIR}")
  target_link_libraries(${name} PRIVATE brindo_test_support ${T_LIBS})
  target_compile_options(${name} PRIVATE ${BRINDO_TEST_CODE_OPTIONS})
  brindo_precompile_headers(${name} REUSE_FROM brindo_test_support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache;BRINDO_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;BRINDO_APP_DIR=${BRINDO_APP_DIR};BRINDO_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
endfunction()

# Adds settings to the environment of a test executable's ctest entries (its _pg run too):
# paths of built files go there rather than into compile definitions, which would tie the
# test's objects to one checkout. brindo_test_env(<name> VAR=value...)
function(brindo_test_env name)
  foreach(test ${name} ${name}_pg)
    if(TEST ${test})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${ARGN})
    endif()
  endforeach()
endfunction()
