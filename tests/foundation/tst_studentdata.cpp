/*
 * Checks how a student list in JSON becomes a roster that can be searched by id and by card
 * address, and how that roster is replaced from a file. Qt Test runs init() before each test
 * function and again before each data row, so every case starts from a freshly parsed fixture and
 * may change the shared roster freely. Parsing fills a list the caller owns and sets the address
 * flag on the object itself; a separate call then puts the list in place, while loading a file
 * does both. Lookups by id, address and picture path read the roster that is in place.
 */
#include "foundation/studentdata.h"
#include "testenv.h"

#include <QFile>
#include <QtTest>

namespace {

// A file that is missing or cannot be opened comes back as empty bytes, which initTestCase() turns
// into a failure.
QByteArray fixture()
{
    QFile file(QFINDTESTDATA("data/students.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reduces a list to its names in list order, so one comparison checks both membership and sorting.
QStringList names(const QList<Student> &list)
{
    QStringList out;
    for (const Student &s : list)
        out << s.empName;
    return out;
}

Student student(int sid, const QString &name)
{
    Student s;
    s.sid = sid;
    s.empName = name;
    return s;
}

} // namespace

class TestStudentData : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    StudentData mData;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // A failure here makes Qt Test skip the test functions, instead of letting each fail on an
        // empty roster.
        QVERIFY(!fixture().isEmpty());
    }
    void cleanupTestCase() { delete mEnv; }

    void init()
    {
        // Roster and flag are both reset, so a true flag after this point comes from parsing the
        // fixture and not from the test before.
        mData.students.clear();
        mData.hasMac = false;
        QList<Student> parsed;
        QVERIFY(mData.parseStudentList(fixture(), parsed));
        mData.setStudents(parsed);
    }

    void sortedByChineseCollation()
    {
        // Pinyin order (a, li, wang, zhang, zhao), not code-point order.
        QCOMPARE(names(mData.students), QStringList({"阿明", "李四", "王五", "张三", "赵六"}));
        QVERIFY(mData.hasMac);
    }

    void fields()
    {
        Student s;
        QVERIFY(mData.findBySid(3, s));
        QCOMPARE(s.empName, QStringLiteral("张三"));
        QCOMPARE(s.sex, 1);
        QCOMPARE(s.imgUrl, QStringLiteral("http://127.0.0.1/p/3.png"));
        QCOMPARE(s.imageLastUpdateTime, QStringLiteral("2024-05-06 07:08:09"));
        // Ids and sexes sent as text are not numbers.
        QCOMPARE(mData.students.at(2).empName, QStringLiteral("王五"));
        // This student is reached by position because the id in the list was unusable and became
        // 0; the position holds only while the collation order above does.
        QCOMPARE(mData.students.at(2).sid, 0);
        QCOMPARE(mData.students.at(2).sex, 0);
    }

    void cardAddresses_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<QStringList>("macs");
        QTest::newRow("mac wins over ctrlId") << 3 << QStringList({"AA:BB:01"});
        QTest::newRow("ctrlId when no mac") << 4 << QStringList({"C0FFEE12"});
        QTest::newRow("several macs in order") << 1 << QStringList({"A1", "B2"});
        // The expected value is a list with no elements, not a list holding one empty string.
        QTest::newRow("empty ctrlId gives none") << 6 << QStringList();
    }
    void cardAddresses()
    {
        QFETCH(int, sid);
        QFETCH(QStringList, macs);
        Student s;
        QVERIFY(mData.findBySid(sid, s));
        QCOMPARE(s.macs, macs);
    }

    void sidByMac_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("sid");
        QTest::newRow("mac") << "AA:BB:01" << 3;
        QTest::newRow("ctrlId") << "C0FFEE12" << 4;
        QTest::newRow("second card") << "B2" << 1;
        // Addresses are matched exactly, so "aa:bb:01" misses the stored "AA:BB:01" and gives -1,
        // the value for no match.
        QTest::newRow("lower case is not found") << "aa:bb:01" << -1;
        // An empty address must not match a student without a card, such as the one with id 6.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("unknown") << "FF" << -1;
    }
    void sidByMac()
    {
        QFETCH(QString, mac);
        QFETCH(int, sid);
        QCOMPARE(mData.sidByMac(mac), sid);
    }

    // A failed lookup returns false and leaves the caller's student as it was; name and path
    // lookups return an empty string instead.
    void lookupsOfUnknownIds()
    {
        Student s = student(77, QStringLiteral("untouched"));
        QVERIFY(!mData.findBySid(99, s));
        QCOMPARE(s.sid, 77);
        QCOMPARE(s.empName, QStringLiteral("untouched"));
        QCOMPARE(mData.nameBySid(99), QString());
        QCOMPARE(mData.nameBySid(4), QStringLiteral("李四"));
        QCOMPARE(mData.imagePathBySid(99), QString());
    }

    void imagePath_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<QString>("file");
        // The name is the id, an underscore and the digits of the photo time: "2024-05-06
        // 07:08:09" for id 3 gives 3_20240506070809.
        QTest::newRow("photo time") << 3 << "3_20240506070809";
        QTest::newRow("end of year") << 1 << "1_20231231235958";
        QTest::newRow("empty time") << 4 << "4_";
        // A time that cannot be read leaves the part after the underscore empty. The path itself
        // is not empty, as it would be for an unknown id, so id 0 counts as a student here.
        QTest::newRow("time in another format") << 0 << "0_";
    }
    void imagePath()
    {
        QFETCH(int, sid);
        QFETCH(QString, file);
        QCOMPARE(mData.imagePathBySid(sid), mEnv->dataFile(QStringLiteral("studentImg_/") + file));
    }

    void listWithoutAddresses()
    {
        QList<Student> out;
        QVERIFY(mData.parseStudentList(R"({"datas":[{"empName":"甲","sid":1,"macs":[{"mac":"X"}]}]})", out));
        QVERIFY(mData.hasMac);
        // Parsing appends to the list it is given, so it is emptied between calls.
        out.clear();
        QVERIFY(mData.parseStudentList(R"({"datas":[{"empName":"甲","sid":1}]})", out));
        // The flag follows the latest parse: the list before this one set it, and this one without
        // addresses clears it again.
        QVERIFY(!mData.hasMac);
        out.clear();
        // Valid JSON without a "datas" array is a success with no students, unlike the broken
        // content tested further down.
        QVERIFY(mData.parseStudentList("{}", out));
        QVERIFY(out.isEmpty());
    }

    // Entries that are not objects are skipped (and logged); the students around them load.
    void entriesThatAreNoStudents_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("logged");
        QTest::newRow("number") << QByteArray("1") << "1";
        QTest::newRow("text") << QByteArray(R"("x")") << R"("x")";
        QTest::newRow("null") << QByteArray("null") << "null";
        // The object inside the nested array looks like a student but must not be loaded.
        QTest::newRow("array") << QByteArray(R"([{"empName":"丙","sid":3}])")
                               << R"([{"empName":"丙","sid":3}])";
    }
    void entriesThatAreNoStudents()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, logged);
        const QByteArray json = R"({"datas":[{"empName":"乙","sid":2,"macs":[{"mac":"b2"}]},)" + entry +
                                R"(,{"empName":"甲","sid":1}]})";
        // Must be set before parsing; the test also fails if the message never comes. Entries are
        // counted from 0, so the bad one, placed after the first student, is entry 1.
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("student list: entry 1 is not a student, skipped: ") + logged));
        QList<Student> out;
        QVERIFY(mData.parseStudentList(json, out));
        // Sorted by pinyin, jia comes before yi, the reverse of their order in the JSON.
        QCOMPARE(names(out), QStringList({"甲", "乙"}));
        QCOMPARE(out.at(0).sid, 1);
        QCOMPARE(out.at(1).sid, 2);
        QVERIFY(mData.hasMac);
    }

    void parseAppendsAndSortsWithEarlierEntries()
    {
        QList<Student> out = {student(9, QStringLiteral("周九"))};
        QVERIFY(mData.parseStudentList(R"({"datas":[{"empName":"白八","sid":8}]})", out));
        QCOMPARE(names(out), QStringList({"白八", "周九"}));
    }

    // The list is taken as it is: sorted, the second name (a) would come before the first (zhang).
    // The flag stays true from init() although neither student has an address, since only parsing
    // sets it here.
    void setStudentsKeepsOrderAndFlag()
    {
        mData.setStudents({student(2, QStringLiteral("张")), student(1, QStringLiteral("阿"))});
        QCOMPARE(names(mData.students), QStringList({"张", "阿"}));
        QVERIFY(mData.hasMac);
    }

    void brokenListKeepsRoster_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"datas\": [");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("HTML error page") << QByteArray("<html>502 Bad Gateway</html>");
    }
    // Broken content is tried both ways: parsing returns false without touching the caller's list
    // or the flag, and loading it from a file leaves the roster in place.
    void brokenListKeepsRoster()
    {
        QFETCH(QByteArray, content);
        const QList<Student> before = mData.students;

        QList<Student> out = {student(9, QStringLiteral("周九"))};
        QVERIFY(!mData.parseStudentList(content, out));
        QCOMPARE(names(out), QStringList({"周九"}));
        QVERIFY(mData.hasMac);

        const QString path = mEnv->dataFile(QStringLiteral("broken.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the buffered bytes, so that loadFile() reads the whole content through
        // its own handle.
        file.close();
        mData.loadFile(path);
        QCOMPARE(names(mData.students), names(before));
        QVERIFY(mData.hasMac);
    }

    void loadFile()
    {
        mData.loadFile(mEnv->dataFile(QStringLiteral("missing.json")));
        // A missing file leaves the five students of the fixture in place.
        QCOMPARE(mData.students.size(), 5);

        const QString path = mEnv->dataFile(QStringLiteral("one.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"datas":[{"empName":"甲","sid":11}]})");
        file.close();
        mData.loadFile(path);
        // A good file replaces the roster instead of adding to it, although parsing by itself
        // appends, and the flag drops because the new list has no addresses.
        QCOMPARE(names(mData.students), QStringList({"甲"}));
        QVERIFY(!mData.hasMac);
    }
};

QTEST_GUILESS_MAIN(TestStudentData)
#include "tst_studentdata.moc"
