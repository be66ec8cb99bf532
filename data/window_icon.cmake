# SPDX-License-Identifier: MIT
# The window's own icon (_NET_WM_ICON on X11), made at build time from the
# program's scalable icon: rsvg-convert renders it at each size and
# icon_array.py turns the pictures into the body of a uint32_t array, which
# the program's app identity includes. Nothing of this is linked at run time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QUORVEL_WINDOW_ICON_SIZES 16 32 48)

# Makes PROGRAM_window_icon.inc in the current binary folder, beside the
# program's app identity source, and adds it to TARGET so that it is made
# before that source is compiled.
function(quorvel_window_icon target program app_id)
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/${app_id}.svg)
  set(tool ${PROJECT_SOURCE_DIR}/data/icons/icon_array.py)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${program}_window_icon)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${program}_window_icon.inc)
  set(render)
  set(pictures)
  foreach(size IN LISTS QUORVEL_WINDOW_ICON_SIZES)
    list(APPEND render COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/${size}.png ${svg})
    list(APPEND pictures ${dir}/${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     ${render}
                     COMMAND ${Python3_EXECUTABLE} ${tool} ${output} ${pictures}
                     DEPENDS ${svg} ${tool} ${PROJECT_SOURCE_DIR}/data/icons/png_reader.py
                     COMMENT "Rendering the window icon of ${program}"
                     VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
