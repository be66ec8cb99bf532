# Installs the build into a scratch prefix and checks that every file lands
# where a desktop expects it. Run with -DBUILD_DIR=... -DPREFIX=... and the
# project's BINDIR, DATADIR and MANDIR (relative, as GNUInstallDirs has them).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
    ${BINDIR}/quorvel-labels
    ${BINDIR}/quorvel-dots
    ${BINDIR}/quorvel-replay
    ${DATADIR}/applications/quorvel-labels.desktop
    ${DATADIR}/applications/quorvel-dots.desktop
    ${MANDIR}/man6/quorvel-labels.6
    ${MANDIR}/man6/quorvel-dots.6
    ${MANDIR}/man1/quorvel-replay.1)
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
