#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/check-layers on small trees: an include against the order of the
layers fails, naming the file and the line; one along it passes."""

import os
import subprocess
import sys
import tempfile
import unittest

import runner

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     'scripts', 'check-layers')

# (the including file, what it includes, whether its layer may).
CASES = [
    ('platform/graphics/raster.cpp', 'platform/core/core_state.h', False),
    ('platform/graphics/raster.cpp', 'platform/trace/trace_record.h', False),
    ('platform/graphics/raster.cpp', 'tools/replay/script.h', False),
    ('platform/trace/trace.cpp', 'platform/core/introspection.h', False),
    ('platform/time/time_zone.cpp', 'platform/display/display.h', False),
    ('platform/display/x11/x11_display.cpp', 'platform/core/core_state.h', False),
    ('platform/display/x11/x11_display.cpp', 'platform/trace/trace.h', False),
    ('platform/pm.h', 'platform/graphics/rect.h', False),
    ('platform/owned/owned_descriptor.h', 'platform/display/display.h', False),
    ('platform/owned/malloc_owned.h', 'platform/graphics/rect.h', False),
    ('engine/star_window.cpp', 'platform/display/display.h', False),
    ('engine/star_window.cpp', 'shell/shell.h', False),
    ('labels/labels_variant.cpp', 'shell/shell.h', False),
    ('platform/core/core_state.h', 'platform/graphics/rect.h', True),
    ('platform/core/window_manager.cpp', 'platform/display/display.h', True),
    ('platform/display/x11/x11_display.cpp', 'platform/display/display.h', True),
    # The display folder: base <- posix <- each display <- choice.
    ('platform/display/x11/x11_display.cpp', 'platform/display/wayland/toplevel.h', False),
    ('platform/display/wayland/toplevel.cpp', 'platform/display/x11/x11_display.h', False),
    ('platform/display/x11/x11_setup.cpp', 'platform/display/choice/display_table.h', False),
    ('platform/display/posix/ready_wait.cpp', 'platform/display/x11/x11_display.h', False),
    ('platform/display/display.cpp', 'platform/display/choice/display_table.h', False),
    ('platform/display/native/chooser.cpp', 'platform/display/x11/x11_display.h', False),
    ('platform/core/window_manager.cpp', 'platform/display/choice/display_table.h', False),
    ('platform/core/window_manager.cpp', 'platform/display/virtual/virtual_display.h', False),
    ('platform/display/x11/x11_setup.cpp', 'platform/display/posix/ready_wait.h', True),
    ('platform/display/wayland/toplevel.cpp', 'platform/display/posix/ready_wait.h', True),
    ('platform/display/choice/display_table.cpp', 'platform/display/x11/x11_display.h', True),
    ('platform/display/choice/display_table.cpp', 'platform/display/wayland/wayland_display.h',
     True),
    # A program's main picks its display and hands it to the core.
    ('shell/main.cpp', 'platform/display/choice/display_table.h', True),
    ('shell/main.cpp', 'platform/core/start_up.h', True),
    ('shell/main.cpp', 'platform/core/core_state.h', False),
    ('shell/shell.cpp', 'platform/display/x11/x11_display.h', False),
    ('screensaver/hack_display.cpp', 'platform/display/x11/x11_display.h', True),
    ('platform/display/display.h', 'platform/graphics/framebuffer.h', True),
    ('platform/display/x11/changed_pels.h', 'platform/owned/malloc_owned.h', True),
    ('platform/core/core_state.cpp', 'platform/owned/owned_descriptor.h', True),
    ('platform/graphics/raster.cpp', 'platform/pm.h', True),
    ('platform/graphics/font.cpp', 'font_data.inc', True),
    ('engine/random_source.cpp', 'platform/time/time_zone.h', True),
    ('shell/shell.cpp', 'engine/star_window.h', True),
    ('dots/dots_variant.cpp', 'engine/star_window.h', True),
]


def check(tree):
    return subprocess.run([sys.executable, CHECK, '--root', tree], capture_output=True,
                          text=True, timeout=60)


def write(tree, path, text):
    os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
    with open(os.path.join(tree, path), 'w', encoding='utf-8') as source:
        source.write(text)


class LayersTest(unittest.TestCase):
    def test_each_include_against_the_order(self):
        for path, included, allowed in CASES:
            with self.subTest(path=path, included=included), \
                    tempfile.TemporaryDirectory() as tree:
                write(tree, path, f'// a source\n#include <vector>\n#include "{included}"\n')
                result = check(tree)
                if allowed:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, '')
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f'{path}:3:', result.stderr)
                    self.assertIn(f'"{included}"', result.stderr)

    def test_every_wrong_include_is_named(self):
        with tempfile.TemporaryDirectory() as tree:
            write(tree, 'platform/graphics/raster.cpp',
                  '#include "platform/core/core_state.h"\n#include "platform/trace/trace.h"\n')
            write(tree, 'platform/trace/trace.cpp', '#include "platform/core/handles.h"\n')
            result = check(tree)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 3, result.stderr)

    def test_a_platform_folder_in_no_layer_fails(self):
        with tempfile.TemporaryDirectory() as tree:
            write(tree, 'platform/extra/thing.cpp', '#include "platform/pm.h"\n')
            result = check(tree)
        self.assertEqual(result.returncode, 1)
        self.assertIn('platform/extra/thing.cpp: in no layer', result.stderr)

    def test_the_stamp_is_written_only_when_all_is_well(self):
        with tempfile.TemporaryDirectory() as tree:
            stamp = os.path.join(tree, 'checked')
            write(tree, 'platform/trace/trace.cpp', '#include "platform/core/handles.h"\n')
            subprocess.run([sys.executable, CHECK, '--root', tree, '--stamp', stamp],
                           capture_output=True, timeout=60)
            self.assertFalse(os.path.exists(stamp))
            write(tree, 'platform/trace/trace.cpp', '#include "platform/trace/trace.h"\n')
            result = subprocess.run([sys.executable, CHECK, '--root', tree, '--stamp', stamp],
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0)
            self.assertTrue(os.path.exists(stamp))


if __name__ == '__main__':
    runner.main(__doc__)
