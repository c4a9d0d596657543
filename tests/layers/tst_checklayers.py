#!/usr/bin/env python3
"""scripts/check-layers on a copy of the source tree: the tree as it stands passes, and an include
against the layers or the feature order fails, naming the file, the line and the seam to use."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("ANSWER_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
SCRIPT = os.path.join(SOURCE, "scripts", "check-layers")
FOLDERS = ["platform", "foundation", "station", "cloud", "shell", "quiz", "roster", "rewards",
           "activities", "courseware", "remote", "app", "updater", "videoplayer", "moxiren"]


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Only the sources the check reads: a few megabytes, copied once.
        cls.pristine = tempfile.mkdtemp(prefix="checklayers-")
        for folder in FOLDERS:
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(cls.pristine, folder),
                            ignore=shutil.ignore_patterns("*.png", "*.svg", "*.wav", "*.qm", "*.ts"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine)

    def fresh_tree(self):
        self.tree = tempfile.mkdtemp(prefix="checklayers-case-")
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copytree(self.pristine, self.tree, dirs_exist_ok=True)

    def run_check(self):
        return subprocess.run(["bash", SCRIPT, self.tree], capture_output=True, text=True)

    def add_include(self, path, header):
        """Appends an include to an existing file and returns its line as check-layers names it."""
        full = os.path.join(self.tree, path)
        with open(full, encoding="utf-8") as f:
            lines = f.read().count("\n")
        with open(full, "a", encoding="utf-8") as f:
            f.write(f'#include "{header}"\n')
        return f"{path}:{lines + 1}:"

    def test_tree_as_it_stands_passes(self):
        self.fresh_tree()
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("includes run downward", result.stdout)

    def test_includes_against_the_order_fail_and_name_the_way(self):
        # (file, include, what the message must say)
        cases = [
            # A lower feature folder reaching up where a seam already exists: the seam is named.
            ("roster/studentmainwindow.cpp", "rewards/petviewpage.h",
             ["roster/ is below rewards/", "roster/rosterpetpage.h", "roster/rosterrewards.h"]),
            ("quiz/classtestcore.cpp", "remote/msgserver.h",
             ["quiz/ is below remote/", "quiz/paperviewer.h"]),
            # No seam yet between the two: the message says how to make one.
            ("quiz/classtestcore.cpp", "activities/votetally.h",
             ["quiz/ is below activities/", "small interface in quiz/", "roster/rosterpetpage.h"]),
            ("rewards/petviewpage.cpp", "remote/msgserver.h", ["rewards/ is below remote/"]),
            # The two lowest feature folders stand side by side.
            ("courseware/shellfileoperator.cpp", "roster/studentitem.h",
             ["courseware/ and roster/ stand side by side"]),
            # The layers under the feature folders keep their rules.
            ("shell/tmainwindow.cpp", "quiz/classtestcore.h",
             ["shell/ may not include quiz/", "shell/featureregistry.h"]),
            ("foundation/scale.cpp", "cloud/badgestore.h", ["foundation/ may not include cloud/"]),
        ]
        for path, header, expected in cases:
            with self.subTest(path=path, header=header):
                self.fresh_tree()
                self.assertTrue(os.path.exists(os.path.join(self.tree, path)), path)
                where = self.add_include(path, header)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout)
                offending = [l for l in result.stdout.splitlines() if l.startswith(where)]
                self.assertEqual(len(offending), 1, result.stdout)
                for text in expected:
                    self.assertIn(text, offending[0])
                self.assertIn("1 include(s) against the layers", result.stderr)

    def test_includes_down_the_order_pass(self):
        for path, header in [("activities/votetally.cpp", "courseware/shellfileoperator.h"),
                             ("remote/msgserver.cpp", "roster/studentitem.h"),
                             ("quiz/classtestcore.cpp", "roster/studentitem.h")]:
            with self.subTest(path=path, header=header):
                self.fresh_tree()
                self.add_include(path, header)
                result = self.run_check()
                self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
