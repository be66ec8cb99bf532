# SPDX-License-Identifier: MIT
# quorvel_python_test(NAME name SCRIPT script.py [ARGS word...] [CLASSES class...]
#                     [LABELS label...] [ENVIRONMENT NAME=VALUE...]
#                     [PYTHONPATH folder...] [PROPERTIES property value...])
#
# Adds one ctest for each test class of a Python unittest script, named
# name.Class, which runs the script (Debian's python3: the tests use its
# standard library) with ARGS and the class's name. CLASSES limits them to
# those named; by default every class the script has (tests/support/
# test_classes.py reads them from its text, again whenever it changes).
# PYTHONPATH has tests/support and the folders whose modules other folders'
# scripts use (x11, wayland, web, screensaver), the build's PNG reader
# (data/icons), then the folders given; the script's own folder comes first
# by itself. LABELS, ENVIRONMENT and
# PROPERTIES (each of one value: TIMEOUT 240, RESOURCE_LOCK frame_times...)
# go to every class's test. Sets QUORVEL_PYTHON_TESTS in the caller's scope to the tests' names,
# for properties set afterwards.
set(QUORVEL_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

function(quorvel_python_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "" "NAME;SCRIPT"
                        "ARGS;CLASSES;LABELS;ENVIRONMENT;PYTHONPATH;PROPERTIES")
  if(NOT test_NAME OR NOT test_SCRIPT)
    message(FATAL_ERROR "quorvel_python_test needs NAME and SCRIPT")
  endif()
  cmake_path(ABSOLUTE_PATH test_SCRIPT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(classes ${test_CLASSES})
  if(NOT classes)
    execute_process(COMMAND /usr/bin/python3 ${QUORVEL_TESTS_DIR}/support/test_classes.py
                            ${test_SCRIPT}
                    OUTPUT_VARIABLE classes RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR classes STREQUAL "")
      message(FATAL_ERROR "no test classes in ${test_SCRIPT}")
    endif()
    string(STRIP "${classes}" classes)
    string(REPLACE "\n" ";" classes "${classes}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_SCRIPT})
  endif()
  set(path ${QUORVEL_TESTS_DIR}/support ${QUORVEL_TESTS_DIR}/x11 ${QUORVEL_TESTS_DIR}/wayland
           ${QUORVEL_TESTS_DIR}/web ${QUORVEL_TESTS_DIR}/screensaver
           ${QUORVEL_TESTS_DIR}/../data/icons ${test_PYTHONPATH})
  cmake_path(CONVERT "${path}" TO_NATIVE_PATH_LIST path NORMALIZE)
  set(environment "PYTHONPATH=${path}" ${test_ENVIRONMENT})
  set(names)
  foreach(class IN LISTS classes)
    add_test(NAME ${test_NAME}.${class}
             COMMAND /usr/bin/python3 ${test_SCRIPT} ${test_ARGS} ${class})
    set_tests_properties(${test_NAME}.${class} PROPERTIES LABELS "${test_LABELS}"
                         ENVIRONMENT "${environment}" ${test_PROPERTIES})
    list(APPEND names ${test_NAME}.${class})
  endforeach()
  set(QUORVEL_PYTHON_TESTS ${names} PARENT_SCOPE)
endfunction()
