// The courseware tree node: look-ups, creation order and ownership.
#include "cloud/courseware.h"

#include <QPointer>
#include <QtTest>

class TestCourseWare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyNode();
    void childByNameIsExact();
    void foldersFirstFilesInOrder();
    void deletingANodeDeletesItsSubtree();
    void suffix_data();
    void suffix();
};

void TestCourseWare::emptyNode()
{
    // The text must match exactly and be announced before the node is made. Should the constructor
    // not log it, the test fails.
    QTest::ignoreMessage(QtInfoMsg, "courseware init with size=0");
    CourseWare root;
    QVERIFY(root.mName.isEmpty() && root.mDir.isEmpty() && root.mUrl.isEmpty() && root.mLocalPath.isEmpty());
    QVERIFY(!root.mDownloaded && !root.mDownloading);
    QVERIFY(root.mChildren.isEmpty());
    QVERIFY(!root.mTreeItem && !root.mReply);
    QCOMPARE(root.mSize, qint64(0));
    QVERIFY(!root.mClickTimer.isValid());
    // The root's own name is empty too, so a look-up that considered the node itself would return
    // the root here.
    QCOMPARE(root.childByName(QString()), nullptr);
}

void TestCourseWare::childByNameIsExact()
{
    CourseWare root;
    CourseWare *lower = root.appendNewChild();
    lower->mName = QStringLiteral("lesson.pptx");
    CourseWare *upper = root.appendNewChild();
    upper->mName = QStringLiteral("Lesson.pptx");
    CourseWare *twin = root.appendNewChild();
    twin->mName = QStringLiteral("lesson.pptx");

    // The lower-case name stands earlier in the list, so a look-up that ignored case would return
    // it instead.
    QCOMPARE(root.childByName(QStringLiteral("Lesson.pptx")), upper);
    // The first of two equal names.
    QCOMPARE(root.childByName(QStringLiteral("lesson.pptx")), lower);
    QCOMPARE(root.childByName(QStringLiteral("LESSON.PPTX")), nullptr);
}

void TestCourseWare::foldersFirstFilesInOrder()
{
    CourseWare root;
    CourseWare *file1 = root.appendNewChild();
    // The list grows as [file1], [folder1 file1], [folder1 file1 file2], [folder2 folder1 file1
    // file2]: prepending puts the latest folder first, appending keeps files in order.
    CourseWare *folder1 = root.prependNewChild();
    CourseWare *file2 = root.appendNewChild();
    CourseWare *folder2 = root.prependNewChild();
    QCOMPARE(root.mChildren, QList<CourseWare *>({folder2, folder1, file1, file2}));
    // Children have no Qt parent: the list owns them.
    for (CourseWare *child : root.mChildren)
        QCOMPARE(child->parent(), nullptr);
}

void TestCourseWare::deletingANodeDeletesItsSubtree()
{
    // On the heap, because the test itself deletes the root. The QPointers turn null when their
    // nodes are destroyed, and three levels below the root show that the deletion recurses.
    auto *root = new CourseWare;
    QPointer<CourseWare> folder = root->prependNewChild();
    QPointer<CourseWare> deep = folder->prependNewChild();
    QPointer<CourseWare> file = deep->appendNewChild();
    delete root;
    QVERIFY(folder.isNull());
    QVERIFY(deep.isNull());
    QVERIFY(file.isNull());
}

void TestCourseWare::suffix_data()
{
    // The column names and types must agree with the QFETCH calls in suffix().
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("capitals") << "Lesson.PPTX"
                              << ".pptx";
    // Only the part from the last dot counts: three dots, and the result is ".docx", not
    // ".1.draft.docx".
    QTest::newRow("last dot") << "unit.1.draft.docx"
                              << ".docx";
    QTest::newRow("no dot") << "notes"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    // A dot at index 0 counts like any other, so the whole name is the suffix.
    QTest::newRow("dot only at the start") << ".profile"
                                           << ".profile";
    // The dot is part of the suffix, so a trailing one yields "." and not an empty string.
    QTest::newRow("ends in a dot") << "draft."
                                   << ".";
    QTest::newRow("chinese name") << "课件 第一课.Mp4"
                                  << ".mp4";
}

void TestCourseWare::suffix()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    CourseWare node;
    node.mName = name;
    QCOMPARE(node.suffix(), suffix);
}

QTEST_GUILESS_MAIN(TestCourseWare)
#include "tst_courseware.moc"
