#!/usr/bin/env python3
"""scripts/check-pictures on a copy of the source tree: the tree as it stands passes, and every way
Qt decodes a picture file, in a source of its own, fails naming the file and the line; the program's
own ":/" pictures and what only looks like a decode pass."""
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("ANSWER_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
SCRIPT = os.path.join(SOURCE, "scripts", "check-pictures")
FOLDERS = ["activities", "app", "cloud", "common", "courseware", "foundation", "moxiren", "pageviewer",
           "platform", "quiz", "remote", "rewards", "roster", "shell", "station", "updater", "videoplayer"]

# Each a decode of a picture from outside, as the code has written them.
DECODES = [
    "label->setPixmap(QPixmap(path));",
    "label->setPixmap(QPixmap(PetMgr::petImagePath(entry->pet, QString::number(entry->level))));",
    "const QPixmap picture(imagePath);",
    "QImage image{photoFile};",
    "auto *movie = new QMovie(path, QByteArray(), this);",
    "button->setIcon(QIcon(iconFile));",
    "QBitmap mask(maskPath);",
    "QPixmap shown; shown.load(path);",
    "mPhoto->load(mPath);",
    "ok = pixmap.loadFromData(mQrcodeImage);",
    "const QImage decoded = QImage::fromData(bytes);",
    "QImageReader reader(path);",
    "QSvgRenderer renderer(path);",
    "icon.addFile(path);",
    'w->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(path));',
    'w->setStyleSheet("border-image: url(" + path + ");");',
    'label->setText(QStringLiteral("<img src=\\"%1\\">").arg(path));',
]
# Each no decode of a file from outside.
NOT_DECODES = [
    'label->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));',
    'label->setPixmap(QPixmap(on ? QStringLiteral(":/a.png") : QStringLiteral(":/b.png")));',
    "QPixmap faded(ball.size());",
    "QImage image(64, 48, QImage::Format_RGB32);",
    "QPixmap copy(mPixmap);",
    "QPixmap::fromImage(read.image);",
    "label->setPixmap(QPixmap());",
    "QPixmap basketBall(qreal opacity);",
    "QPixmap rounded(const QPixmap &picture, int radius);",
    "label->setPixmap(QPixmap(path)); // own picture",
    'w->setStyleSheet(QStringLiteral("border-image: url(:/images/frame.png);"));',
]


class CheckPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine = tempfile.mkdtemp(prefix="checkpictures-")
        for folder in FOLDERS:
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(cls.pristine, folder),
                            ignore=shutil.ignore_patterns("*.png", "*.svg", "*.wav", "*.qm", "*.ts"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine)

    def check_with(self, line):
        """The check on a tree of one source holding the line (the tree as it stands passes)."""
        tree = tempfile.mkdtemp(prefix="checkpictures-case-")
        self.addCleanup(shutil.rmtree, tree)
        os.makedirs(os.path.join(tree, "rewards"))
        with open(os.path.join(tree, "rewards", "planted.cpp"), "w", encoding="utf-8") as f:
            f.write("#include <QPixmap>\n\nvoid planted()\n{\n    " + line + "\n}\n")
        return subprocess.run(["bash", SCRIPT, tree], capture_output=True, text=True)

    def test_tree_as_it_stands_passes(self):
        result = subprocess.run(["bash", SCRIPT, self.pristine], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_decode_fails_naming_its_line(self):
        for line in DECODES:
            with self.subTest(line=line):
                result = self.check_with(line)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("rewards/planted.cpp:5:", result.stdout)

    def test_own_pictures_and_other_constructions_pass(self):
        for line in NOT_DECODES:
            with self.subTest(line=line):
                result = self.check_with(line)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
