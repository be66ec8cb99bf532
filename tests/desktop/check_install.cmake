# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks that every file lands
# where a desktop expects it. Run with -DBUILD_DIR=... -DPREFIX=... and the
# project's BINDIR, DATADIR and MANDIR (relative, as GNUInstallDirs has them),
# and the screensaver hacks' HACKDIR and HACKCONFIGDIR.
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
    ${DATADIR}/applications/io.github.quorvel.Labels.desktop
    ${DATADIR}/applications/io.github.quorvel.Dots.desktop
    ${DATADIR}/metainfo/io.github.quorvel.Labels.metainfo.xml
    ${DATADIR}/metainfo/io.github.quorvel.Dots.metainfo.xml
    ${MANDIR}/man6/quorvel-labels.6
    ${MANDIR}/man6/quorvel-dots.6
    ${MANDIR}/man1/quorvel-replay.1
    ${HACKDIR}/quorvellabels
    ${HACKDIR}/quorveldots
    ${HACKCONFIGDIR}/quorvellabels.xml
    ${HACKCONFIGDIR}/quorveldots.xml
    ${MANDIR}/man6/quorvellabels.6
    ${MANDIR}/man6/quorveldots.6)
foreach(app_id IN ITEMS io.github.quorvel.Labels io.github.quorvel.Dots)
  foreach(size IN ITEMS 48x48 64x64 128x128 256x256)
    list(APPEND expected ${DATADIR}/icons/hicolor/${size}/apps/${app_id}.png)
  endforeach()
  list(APPEND expected ${DATADIR}/icons/hicolor/scalable/apps/${app_id}.svg)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
