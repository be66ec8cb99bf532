# SPDX-License-Identifier: MIT
# The uninstall target's script: removes the files the last install listed
# in its manifest, then the folders an install made (install_folders.txt),
# each only once it is empty, the deepest first. Files and folders that are
# not listed are left alone, whoever made them. QUORVEL_BUILD_DIR: the build
# tree.
set(manifest "${QUORVEL_BUILD_DIR}/install_manifest.txt")
set(record "${QUORVEL_BUILD_DIR}/install_folders.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "nothing to uninstall: no ${manifest} (cmake --install writes it)")
endif()
file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
set(folders)
if(EXISTS "${record}")
  file(STRINGS "${record}" folders)
endif()
# The deepest first: a folder's own folders go before it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(left STREQUAL "")
      message(STATUS "Removing ${folder}/")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${manifest}" "${record}")
