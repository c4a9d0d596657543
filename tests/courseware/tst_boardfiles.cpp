// The class board's readers over bytes and over a board folder in a throw-away data directory:
// the endpoint's reply, the teacher index, the detail files, the honour roll, which cards are
// current, the file names taken from addresses, the folder swap, and the class-over tip that
// asks whether a card will play.
#include "shell/featureregistry.h"
#include "testenv.h"

#include "shell/classouttipdialog.h"
#include "shell/panelfeatures.h"
#include "courseware/boardfiles.h"
#include "courseware/coursewarefeatures.h"
#include "foundation/settings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QList<BoardEntry>)

namespace {

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the caller
// runs on. Opening with WriteOnly empties an existing file, which lets classOverTip() write the
// same detail file twice.
void writeBoardTestFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker keeps a file that cannot be opened apart from an empty one, and shows up readably in
// a failed comparison.
QByteArray readBoardTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds a document with one card. The photo is built in because the parser drops cards without
// one. Attributes and text go in as they are, so they must already be valid XML unless the case
// wants an error.
QByteArray card(const QByteArray &attributes, const QByteArray &text = "x")
{
    return "<cards><teacher photo=\"http://h/p.png\" " + attributes + ">" + text + "</teacher></cards>";
}

} // namespace

class TestBoardFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void boardReply_data();
    void boardReply();
    void entries();
    void cards();
    void duration_data();
    void duration();
    void cardTextAndErrors_data();
    void cardTextAndErrors();
    void currentCard_data();
    void currentCard();
    void loadCurrentItems();
    void fileNames_data();
    void fileNames();
    void replaceFolder_data();
    void replaceFolder();
    void classOverTip();

private:
    // Freed with the test object, which removes its two folders.
    std::unique_ptr<TestEnv> mEnv;
};

void TestBoardFiles::initTestCase()
{
    // One environment serves the whole run; what the tests write to the board folder is removed by
    // cleanup() instead.
    mEnv = std::make_unique<TestEnv>();
}

// QtTest calls this after each test function and after each row of a data table, so no case sees
// the board of the one before. loadCurrentItems() and classOverTip() both begin by expecting no
// cards.
void TestBoardFiles::cleanup()
{
    QDir(boardFolder()).removeRecursively();
}

void TestBoardFiles::boardReply_data()
{
    QTest::addColumn<QByteArray>("body");
    // Expected values in the order teacher version, teacher file, red flag version, red flag file;
    // an empty string stands for whatever the reply did not give.
    QTest::addColumn<QStringList>("fields");

    // XML allows nothing before its declaration, so this row passes only if the blanks around the
    // reply are removed before it is parsed.
    QTest::newRow("both parts, blanks around")
        << QByteArray("\r\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?><b><teacher version=\"7\" "
                      "file=\"http://h/t.xml\"/>"
                      "<redflag version=\"v2\" file=\"http://h/r.xml\"/></b>\n\n")
        << QStringList{"7", "http://h/t.xml", "v2", "http://h/r.xml"};
    // Elements are found at any depth and a later one overwrites an earlier: 1 and a are read
    // first, then replaced by 2 and b.
    QTest::newRow("second teacher wins, nested anywhere")
        << QByteArray("<b><teacher version=\"1\" file=\"a\"/><x><teacher version=\"2\" file=\"b\"/></x></b>")
        << QStringList{"2", "b", "", ""};
    QTest::newRow("missing attribute")
        << QByteArray("<b><redflag file=\"r\"/></b>") << QStringList{"", "", "", "r"};
    QTest::newRow("empty") << QByteArray() << QStringList{"", "", "", ""};
    QTest::newRow("not xml") << QByteArray("<html><body>502 Bad Gateway") << QStringList{"", "", "", ""};
    QTest::newRow("plain text") << QByteArray("{\"code\":1}") << QStringList{"", "", "", ""};
    // The mismatched end tag stops the reader. The teacher values read before it stay, and the
    // redflag element behind it is never reached, so the last two fields are empty.
    QTest::newRow("read up to an error")
        << QByteArray("<b><teacher version=\"1\" file=\"a\"/><oops></b><redflag version=\"2\" file=\"r\"/>")
        << QStringList{"1", "a", "", ""};
    // The two bytes are not valid UTF-8. They give the expected character only when the parser
    // gets the raw bytes and follows the declared encoding, so the reply must not be turned into a
    // string first.
    QTest::newRow("GBK document")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"GBK\"?><b><teacher version=\"\xb0\xe6\" file=\"f\"/></b>")
        << QStringList{QStringLiteral("版"), "f", "", ""};
}

void TestBoardFiles::boardReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    const BoardReply reply = parseBoardReply(body);
    // The extra parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces as separators of macro arguments.
    QCOMPARE((QStringList{reply.teacherVersion, reply.teacherFile, reply.redflagVersion, reply.redflagFile}),
             fields);
}

void TestBoardFiles::entries()
{
    const QList<BoardEntry> index = parseTeacherIndex(
        "<?xml version=\"1.0\"?><ts><teacher version=\"3\" url=\"http://h/a.xml\" type=\"x\"/>"
        "<redflag id=\"9\" url=\"http://h/no.png\"/><teacher url=\"http://h/b.xml\"/></ts>");
    // The redflag element between the two teachers is not counted. An index entry takes its id
    // from the version attribute, and its type stays empty although the first element has one.
    QCOMPARE(index.size(), 2);
    QCOMPARE(index.at(0).id, QStringLiteral("3"));
    QCOMPARE(index.at(0).type, QString());
    QCOMPARE(index.at(0).url, QStringLiteral("http://h/a.xml"));
    QCOMPARE(index.at(1).id, QString());
    QCOMPARE(index.at(1).url, QStringLiteral("http://h/b.xml"));

    // An XML reader turns a line feed inside an attribute into a blank. The type is expected
    // without any blank, so the line feed has to go before parsing. The malformed tag at the end
    // stops the reading but keeps the two entries before it.
    const QList<BoardEntry> roll =
        parseRedflags(QStringLiteral("<rs><redflag id=\"1\" type=\"卫生\n红旗\" url=\"http://h/r1.png\"/>"
                                     "<redflag id=\"2\" type=\"纪律\" url=\"http://h/r2.png\"/>"
                                     "<bad <redflag id=\"3\"/></rs>")
                          .toUtf8());
    QCOMPARE(roll.size(), 2);
    QCOMPARE(roll.at(0).id, QStringLiteral("1"));
    QCOMPARE(roll.at(0).type, QStringLiteral("卫生红旗"));
    QCOMPARE(roll.at(1).url, QStringLiteral("http://h/r2.png"));

    QVERIFY(parseTeacherIndex("not xml at all").isEmpty());
    QVERIFY(parseRedflags(QByteArray()).isEmpty());
}

void TestBoardFiles::cards()
{
    const QList<TeacherCard> cards = parseTeacherCards(
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cards>"
            "<teacher name=\"王丽\" lesson=\"数学\" title=\"班主任\" photo=\"http://h/p1.png\" duration=\"8\""
            " type=\"2\" startTime=\"20240304080000\" endTime=\"20240304120000\" "
            "priority=\"3\">欢迎</teacher>"
            "<teacher name=\"空\" photo=\"\">no photo</teacher>"
            "<teacher name=\"缺\">no photo either</teacher>"
            "<teacher name=\"赵强\" photo=\"http://h/v.mp4\" type=\"x\" priority=\"-1\"/>"
            "</cards>")
            .toUtf8());
    // Four elements give two cards: an empty photo and a missing one both drop the card.
    QCOMPARE(cards.size(), 2);
    const TeacherCard &first = cards.at(0);
    QCOMPARE(first.name, QStringLiteral("王丽"));
    QCOMPARE(first.lesson, QStringLiteral("数学"));
    QCOMPARE(first.title, QStringLiteral("班主任"));
    QCOMPARE(first.text, QStringLiteral("欢迎"));
    QCOMPARE(first.photo, QStringLiteral("http://h/p1.png"));
    QCOMPARE(first.duration, 8);
    QCOMPARE(first.type, 2);
    QCOMPARE(first.startTime, QStringLiteral("20240304080000"));
    QCOMPARE(first.endTime, QStringLiteral("20240304120000"));
    QCOMPARE(first.priority, 3);
    const TeacherCard &second = cards.at(1);
    QCOMPARE(second.name, QStringLiteral("赵强"));
    QCOMPARE(second.text, QString());
    // Fallbacks for the second card: no duration gives 10, and the type "x", not being a number,
    // gives 0. A negative priority is kept as it is, unlike a negative duration.
    QCOMPARE(second.duration, 10);
    QCOMPARE(second.type, 0);
    QCOMPARE(second.priority, -1);
}

void TestBoardFiles::duration_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<int>("duration");
    // Zero, negative, unreadable and missing values all fall back to 10; the row with 1 marks the
    // smallest duration that is kept.
    QTest::newRow("0") << QByteArray("duration=\"0\"") << 10;
    QTest::newRow("-5") << QByteArray("duration=\"-5\"") << 10;
    QTest::newRow("abc") << QByteArray("duration=\"abc\"") << 10;
    QTest::newRow("missing") << QByteArray() << 10;
    // A conversion that guessed the base would read this as 16. In base 10 it fails, so the
    // default applies.
    QTest::newRow("hex is not base 10") << QByteArray("duration=\"0x10\"") << 10;
    QTest::newRow("1") << QByteArray("duration=\"1\"") << 1;
    QTest::newRow("45") << QByteArray("duration=\"45\"") << 45;
}

void TestBoardFiles::duration()
{
    QFETCH(QByteArray, attribute);
    QFETCH(int, duration);
    const QList<TeacherCard> cards = parseTeacherCards(card(attribute));
    // Must come before first(), which may not be called on an empty list.
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first().duration, duration);
}

void TestBoardFiles::cardTextAndErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("texts");
    // The two lines are joined with nothing between them, not even a blank.
    QTest::newRow("two lines joined") << card("", "第一行\n第二行") << QStringList{"第一行第二行"};
    // Only the line feed is dropped; the XML reader then reads the lone CR as a line end.
    QTest::newRow("CRLF leaves one line end") << card("", "a\r\nb") << QStringList{"a\nb"};
    // The text before the child element is kept, but neither "after" nor the second card is read:
    // the child counts as an error that ends the whole file.
    QTest::newRow("child element ends the file, card kept")
        << QByteArray("<cards><teacher photo=\"http://h/1.png\">before<b>bold</b>after</teacher>"
                      "<teacher photo=\"http://h/2.png\">never read</teacher></cards>")
        << QStringList{"before"};
    // The third card is closed by the wrong tag, yet it is still added with the text read up to
    // there.
    QTest::newRow("a broken end keeps what was read")
        << QByteArray("<cards><teacher photo=\"http://h/1.png\">a</teacher><teacher "
                      "photo=\"http://h/2.png\">b</teacher>"
                      "<teacher photo=\"http://h/3.png\">c</cards>")
        << QStringList{"a", "b", "c"};
    QTest::newRow("not xml") << QByteArray("photo=\"x\"") << QStringList{};
}

void TestBoardFiles::cardTextAndErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, texts);
    QStringList got;
    for (const TeacherCard &c : parseTeacherCards(content))
        got << c.text;
    QCOMPARE(got, texts);
}

void TestBoardFiles::currentCard_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("current");

    const QDate day(2024, 3, 4);
    // Times are written as year, month, day, hour, minute and second without separators: this is 4
    // March 2024, 08:00:00.
    const QString eight = QStringLiteral("20240304080000");
    const QString noon = QStringLiteral("20240304120000");
    QTest::newRow("at the start") << eight << noon << QDateTime(day, QTime(8, 0, 0, 0)) << true;
    QTest::newRow("a moment before") << eight << noon << QDateTime(day, QTime(7, 59, 59, 999)) << false;
    // Both ends belong to the span. The next row, 500 ms later, is already outside, so the
    // comparison must not round down to whole seconds.
    QTest::newRow("at the end") << eight << noon << QDateTime(day, QTime(12, 0, 0, 0)) << true;
    QTest::newRow("half a second after") << eight << noon << QDateTime(day, QTime(12, 0, 0, 500)) << false;
    QTest::newRow("next day") << eight << noon << QDateTime(day.addDays(1), QTime(9, 0)) << false;
    // An end is required: without a readable one the card is never current, whatever its start.
    QTest::newRow("empty end never") << eight << QString() << QDateTime(day, QTime(9, 0)) << false;
    QTest::newRow("unreadable end never")
        << eight << QStringLiteral("2024-03-04") << QDateTime(day, QTime(9, 0)) << false;
    // A start that is empty or unreadable counts as already past, so the end alone decides.
    QTest::newRow("empty start, future end") << QString() << noon << QDateTime(day, QTime(7, 0)) << true;
    QTest::newRow("unreadable start, future end")
        << QStringLiteral("soon") << noon << QDateTime(day, QTime(7, 0)) << true;
    QTest::newRow("empty start, past end") << QString() << eight << QDateTime(day, QTime(9, 0)) << false;
}

void TestBoardFiles::currentCard()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QDateTime, now);
    QFETCH(bool, current);
    TeacherCard c;
    c.startTime = start;
    c.endTime = end;
    QCOMPARE(isTeacherCardCurrent(c, now), current);
}

void TestBoardFiles::loadCurrentItems()
{
    const QString board = boardFolder();
    const QDateTime now(QDate(2024, 3, 4), QTime(9, 30));
    QList<TeacherCard> cards;
    loadCurrentTeacherItems(cards, now);
    QVERIFY2(cards.isEmpty(), "no board folder, no cards");

    // Two index entries naming one file through different addresses, one entry without a file,
    // one whose name would leave the folder.
    writeBoardTestFile(board + "/teacher.xml",
                       "<ts><teacher url=\"http://a/x/d1.xml\"/><teacher url=\"http://a/gone.xml\"/>"
                       "<teacher url=\"http://b/y/d1.xml?v=2\"/><teacher url=\"http://a/%2E%2E\"/></ts>");
    // At 9:30 A is current, B starts only at 10:00, and C and D have no start and end at noon. D
    // is dropped all the same, because its decoded photo name holds slashes and would lead out of
    // imgs/.
    writeBoardTestFile(
        board + "/imgs/d1.xml",
        "<cards><teacher name=\"A\" photo=\"http://m/p%20one.png\" startTime=\"20240304080000\""
        " endTime=\"20240304120000\">t</teacher>"
        "<teacher name=\"B\" photo=\"http://m/late.png\" startTime=\"20240304100000\""
        " endTime=\"20240304120000\"/>"
        "<teacher name=\"C\" photo=\"http://m/missing.mp4\" startTime=\"\" endTime=\"20240304120000\"/>"
        "<teacher name=\"D\" photo=\"http://m/a%2F..%2F..%2Fx.png\" endTime=\"20240304120000\"/>"
        "</cards>");
    writeBoardTestFile(board + "/imgs/p one.png", "png");

    cards.clear();
    TeacherCard kept;
    kept.name = QStringLiteral("kept");
    cards << kept;
    // Appends to the list without clearing it, so "kept" stays in front.
    loadCurrentTeacherItems(cards, now);
    QStringList names;
    for (const TeacherCard &c : cards)
        names << c.name;
    // A and C come twice because the first and third addresses both lead to d1.xml once the path
    // and the query are cut off; repeated index entries are not merged. The other two entries add
    // nothing and do not stop the loading.
    QCOMPARE(names, (QStringList{"kept", "A", "C", "A", "C"}));
    // The address has been replaced by the local path, with %20 decoded to a blank.
    QCOMPARE(cards.at(1).photo, board + "/imgs/p one.png");
    QCOMPARE(cards.at(1).text, QStringLiteral("t"));
    // Chosen even though its video has not arrived.
    QCOMPARE(cards.at(2).photo, board + "/imgs/missing.mp4");
}

void TestBoardFiles::fileNames_data()
{
    QTest::addColumn<QString>("url");
    // What boardFileName() returns, even for a name that boardFilePath() then refuses; "accepted"
    // tells the two outcomes apart.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "http://h/a/b/c.png"
                           << "c.png" << true;
    // The slash in the query must not be taken for the last one of the path, which would give "y".
    QTest::newRow("query and fragment ignored") << "http://h/a/c.png?x=/y#z"
                                                << "c.png" << true;
    QTest::newRow("decoded") << "http://h/%E7%8F%AD%20%E7%BA%A7.png" << QStringLiteral("班 级.png") << true;
    // The address is split at its slashes before decoding, so the encoded slash ends up inside the
    // name. Decoding first would give a harmless-looking "b.png" and hide it from the check.
    QTest::newRow("encoded slash refused") << "http://h/a%2Fb.png"
                                           << "a/b.png" << false;
    QTest::newRow("encoded traversal refused") << "http://h/x/..%2F..%2Fetc%2Fpasswd"
                                               << "../../etc/passwd" << false;
    QTest::newRow("dot dot refused") << "http://h/x/%2E%2E"
                                     << ".." << false;
    QTest::newRow("dot refused") << "http://h/x/%2e"
                                 << "." << false;
    QTest::newRow("no name refused") << "http://h/dir/"
                                     << "" << false;
    QTest::newRow("empty url refused") << ""
                                       << "" << false;
}

void TestBoardFiles::fileNames()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(boardFileName(url), name);
    const QString folder = mEnv->dataFile("imgs");
    // A refused name gives an empty path, so callers can test for that instead of checking the
    // name themselves.
    QCOMPARE(boardFilePath(folder, url), accepted ? folder + '/' + name : QString());
}

void TestBoardFiles::replaceFolder_data()
{
    QTest::addColumn<bool>("hadBoard");
    QTest::addColumn<bool>("freshThere");
    QTest::addColumn<bool>("leftover");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("old board replaced") << true << true << false << true;
    QTest::newRow("first board") << false << true << false << true;
    QTest::newRow("leftover of an earlier swap") << true << true << true << true;
    // With no new folder to move in, the swap reports failure, and the old board must be back
    // under its own name.
    QTest::newRow("new folder cannot move in, old put back") << true << false << false << false;
}

void TestBoardFiles::replaceFolder()
{
    QFETCH(bool, hadBoard);
    QFETCH(bool, freshThere);
    QFETCH(bool, leftover);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString board = dir.filePath("orvix");
    const QString fresh = dir.filePath("orvix_tmp");
    if (hadBoard)
        writeBoardTestFile(board + "/imgs/a.png", "old");
    if (freshThere)
        writeBoardTestFile(fresh + "/imgs/a.png", "new");
    // Stands for a swap that broke off before removing the old board. Its name is the one the old
    // board is moved to, so it must not block the swap or mix its files into the result.
    if (leftover)
        writeBoardTestFile(board + "_old/imgs/z.png", "stale");

    QCOMPARE(replaceBoardFolder(board, fresh), replaced);
    // After a failed swap the old content must be readable again at the same path.
    QCOMPARE(readBoardTestFile(board + "/imgs/a.png"), QByteArray(replaced ? "new" : "old"));
    QVERIFY(!QFileInfo::exists(board + "_old"));
    QVERIFY(!QFileInfo::exists(board + "/imgs/z.png"));
    // The new folder may remain only if the swap failed while it was there. No row has that
    // combination, so each one expects it to be gone.
    QCOMPARE(QFileInfo::exists(fresh), !replaced && freshThere);
}

void TestBoardFiles::classOverTip()
{
    CoursewareFeatures::install(*FeatureRegistry::instance());
    Settings::instance()->setDisplayOrvix(true);
    // Builds a new dialog for each call, so the text reflects the board files as they are at that
    // moment. The text is copied before the delete, because the label goes with its dialog.
    const auto tipText = [] {
        auto *tip = new ClassOutTipDialog(*Settings::instance(), [] {
            const ClassBoard *board = featureInterface<ClassBoard>();
            return board && board->hasTeacherCards();
        });
        const QString text = tip->findChild<QLabel *>(QStringLiteral("labelMessage"))->text();
        delete tip;
        return text;
    };
    QVERIFY(!tipText().contains(QStringLiteral("班级动态")));

    // An hour ahead, so the card stays current while the test runs. It has no start time, so this
    // end alone decides.
    const QString later =
        QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("yyyyMMddHHmmss"));
    writeBoardTestFile(boardFolder() + "/teacher.xml", "<ts><teacher url=\"http://h/d.xml\"/></ts>");
    writeBoardTestFile(boardFolder() + "/imgs/d.xml",
                       QStringLiteral("<cs><teacher photo=\"http://h/p.png\" endTime=\"%1\"/>"
                                      "</cs>")
                           .arg(later)
                           .toUtf8());
    QVERIFY(tipText().endsWith(QStringLiteral("，播放班级动态")));

    // A card whose time is over plays nothing.
    writeBoardTestFile(boardFolder() + "/imgs/d.xml",
                       QStringLiteral("<cs><teacher photo=\"http://h/p.png\" endTime=\"%1\"/></cs>")
                           .arg(QDateTime::currentDateTime().addSecs(-3600).toString("yyyyMMddHHmmss"))
                           .toUtf8());
    QVERIFY(!tipText().contains(QStringLiteral("班级动态")));
    // The settings object is shared by the whole process, so the switch is turned off again.
    Settings::instance()->setDisplayOrvix(false);
}

// classOverTip() creates a dialog, and widgets need the application object that this macro sets
// up.
QTEST_MAIN(TestBoardFiles)
#include "tst_boardfiles.moc"
