# SPDX-License-Identifier: MIT
# A Windows program's resources, made at build time: its icon (an .ico
# rendered from the program's scalable icon, icon_file.py), its version and
# its manifest (per-monitor DPI awareness), compiled by windres into the
# program.
set(QUORVEL_WINDOWS_ICON_SIZES 16 24 32 48 256)
string(REPLACE "." "," QUORVEL_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(QUORVEL_VERSION_DOTS "${PROJECT_VERSION}.0")

# Adds the resources to TARGET, a program named PROGRAM (its file FILE_NAME)
# with the identity APP_ID (io.github.quorvel.NAME) and the label LABEL
# ("Quorvel Dots"), and makes it a program of the Windows GUI subsystem. A
# string table for the resources may be given in QUORVEL_STRING_TABLE (a
# screen saver's description).
function(quorvel_windows_resources target program file_name app_id label)
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/${app_id}.svg)
  set(tool ${PROJECT_SOURCE_DIR}/data/icons/icon_file.py)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${program}_resources)
  set(QUORVEL_ICON_FILE ${dir}/${program}.ico)
  set(QUORVEL_MANIFEST_FILE ${dir}/${program}.manifest)
  set(render)
  set(pictures)
  foreach(size IN LISTS QUORVEL_WINDOWS_ICON_SIZES)
    list(APPEND render COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/${size}.png ${svg})
    list(APPEND pictures ${dir}/${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${QUORVEL_ICON_FILE}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     ${render}
                     COMMAND ${Python3_EXECUTABLE} ${tool} ${QUORVEL_ICON_FILE} ${pictures}
                     DEPENDS ${svg} ${tool} ${PROJECT_SOURCE_DIR}/data/icons/icon_array.py
                             ${PROJECT_SOURCE_DIR}/data/icons/png_reader.py
                     COMMENT "Rendering the Windows icon of ${program}"
                     VERBATIM)
  set(QUORVEL_PROGRAM ${program})
  set(QUORVEL_FILE_NAME ${file_name})
  set(QUORVEL_LABEL ${label})
  string(REGEX REPLACE "^io\\.github\\.quorvel\\." "" QUORVEL_APP_NAME ${app_id})
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.manifest.in ${QUORVEL_MANIFEST_FILE}
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in ${dir}/${program}.rc @ONLY)
  set_source_files_properties(${dir}/${program}.rc PROPERTIES
                              OBJECT_DEPENDS "${QUORVEL_ICON_FILE};${QUORVEL_MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${dir}/${program}.rc ${QUORVEL_ICON_FILE})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
endfunction()
