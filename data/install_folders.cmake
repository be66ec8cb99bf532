# SPDX-License-Identifier: MIT
# Run first of the install rules: notes in install_folders.txt beside the
# install's manifest the folders the install is about to make (the
# destinations of this build tree's install rules, and the folders above
# them that do not exist yet), so that the uninstall (uninstall.cmake)
# removes those and no other. A folder noted by an earlier install into the
# same place stays noted. QUORVEL_BUILD_DIR: the build tree.
set(record "${QUORVEL_BUILD_DIR}/install_folders.txt")
set(made)
if(EXISTS "${record}")
  file(STRINGS "${record}" made)
endif()
# The build tree's install scripts: the top one and those it includes, folder
# by folder (a walk of the tree itself would also enter what the tests leave
# there, such as a wine prefix whose drive links to /).
set(scripts "${QUORVEL_BUILD_DIR}/cmake_install.cmake")
set(index 0)
list(LENGTH scripts count)
while(index LESS count)
  list(GET scripts ${index} script)
  file(STRINGS "${script}" included REGEX "include\\(\"[^\"]*/cmake_install\\.cmake\"\\)")
  foreach(line IN LISTS included)
    string(REGEX REPLACE ".*include\\(\"([^\"]*)\"\\).*" "\\1" below "${line}")
    if(EXISTS "${below}")
      list(APPEND scripts "${below}")
    endif()
  endforeach()
  math(EXPR index "${index} + 1")
  list(LENGTH scripts count)
endwhile()
foreach(script IN LISTS scripts)
  file(STRINGS "${script}" rules REGEX "file\\(INSTALL DESTINATION \"")
  foreach(rule IN LISTS rules)
    string(REGEX REPLACE ".*file\\(INSTALL DESTINATION \"([^\"]*)\".*" "\\1" folder "${rule}")
    # The rule's own words: ${CMAKE_INSTALL_PREFIX} as this install has it.
    string(REPLACE "\${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}" folder "${folder}")
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    set(folder "$ENV{DESTDIR}${folder}")
    while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "")
      list(APPEND made "${folder}")
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${record}" "${text}\n")
