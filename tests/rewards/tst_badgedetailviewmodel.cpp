// The badge history's model: the value of every cell in both roles on rows of each status,
// merged and single, with and without pictures; the check marks and the header check; and the
// pictures it fetches from the fake platform on loopback, once per picture however often the
// table repaints.
#include "badgefixture.h"
#include "badgehistorykit.h"
#include "badgeword.h"

#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/menualiasmap.h"
#include "foundation/mytableview.h"
#include "foundation/scale.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailviewmodel.h"
#include "testwaits.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace historykit;

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// initTestCase() puts a file at this address's local path, so asking for the cell value finds it
// there.
const QString kValuesPicture = QStringLiteral("http://127.0.0.1:9/upload/res/values.jpg");

// The code of the download of path, once the spy has seen it finish.
bool waitForDownload(QSignalSpy &finished, const QString &path, int *code = nullptr)
{
    // Searches everything the spy has recorded, from its first entry, so a download that finished
    // before the call is found as well.
    const auto seen = [&] {
        for (const QList<QVariant> &args : finished) {
            if (args.at(0).toString() == path) {
                if (code)
                    *code = args.at(1).toInt();
                return true;
            }
        }
        return false;
    };
    // Checks every 50 ms for at most 15 seconds and stops as soon as the signal is there. Waiting
    // runs the event loop, which the download needs to make progress.
    for (int waited = 0; !seen() && waited < 15000; waited += 50)
        QTest::qWait(50);
    return seen();
}

// Near white: the play mark lies almost opaque over the picture.
bool isLight(const QColor &c)
{
    return c.red() > 230 && c.green() > 230 && c.blue() > 230;
}

// The first argument of each recorded signal, in the order of emission.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

// The tests fill mRows directly with pointers to their own records and then ask the model for
// values, paint single cells, or show a real table over it. The model's signals are watched with
// spies, and the fake platform's request count shows how often a picture was fetched.
class TestBadgeDetailViewModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateTempFolder> mTemp;
    // Created after the temporary folder and released before it.
    std::unique_ptr<BadgeFixture> mFix;

    QString resUrl(const QString &name) const
    {
        return mFix->platform.baseUrl() + QStringLiteral("/upload/res/") + name;
    }
    // Requests for this picture since init() last cleared the platform's record, so the counting
    // starts at zero for each data row.
    int resRequests(const QString &name) const
    {
        return mFix->platform.count(FakePlatform::Platform, QStringLiteral("/upload/res/") + name);
    }

    // A table over the model as the history window lays it out, shown.
    static std::unique_ptr<MyTableView> showTable(BadgeDetailViewModel *model, BadgeDetailDelegate *delegate)
    {
        auto view = std::make_unique<MyTableView>();
        // The view gets plain pointers: model and delegate must outlive it, so callers declare
        // both before the view.
        view->mDelegate = delegate;
        view->mHeaderHeight = 55;
        view->mRowHeight = 85;
        view->mColumnCount = BadgeDetailViewModel::ColumnCount;
        // One width per column, in column order; a new column needs an entry here. The eleven
        // widths add up to 1230, the width the view is given below.
        const int widths[] = {60, 120, 140, 80, 230, 120, 180, 90, 70, 70, 70};
        for (int c = 0; c < BadgeDetailViewModel::ColumnCount; ++c)
            view->setColumnWidth(c, widths[c]);
        view->setModel(model);
        view->resize(1230, 500);
        view->show();
        // Filling mRows directly emits nothing, so the view is told by hand that there are rows.
        Q_EMIT model->dataChanged();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        // The private folder comes first, so that the fixture and all pictures fetched later use
        // it.
        mTemp = std::make_unique<PrivateTempFolder>();
        QVERIFY(mTemp->isValid());
        mFix = std::make_unique<BadgeFixture>();
        // Well above the delays of 500 and 800 ms that the tests put on single pictures.
        PlatMgr::instance()->setReplyTimeout(std::chrono::seconds(10));
        // The picture of the value table is there already: reading the values fetches nothing.
        QFile picture(DataDir::tempFilePath(kValuesPicture));
        // The content is no image at all: the value table compares only the path, so it is enough
        // that the file exists.
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
    }
    void cleanupTestCase()
    {
        mFix.reset();
        mTemp.reset();
    }
    void init()
    {
        // Runs before each data row, so a delay, status or body set for one row does not reach the
        // next.
        mFix->platform.clearFaults();
        mFix->platform.clearRequests();
    }

    void cellValues_data()
    {
        // Ten kinds of row with 13 entries each, 130 in all: the eleven columns and one position
        // on either side of them.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("merged");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<QVariant>("second");

        struct Kind
        {
            const char *name;
            int status;
            // 0 and 1 both mean a single pupil; only a value above 1 makes a merged row.
            int merged;
            int mediaType; // 0: no resources
            // The values of columns 8, 9 and 10, with 0 where there is no operation.
            std::array<int, 3> operations;
        };
        // Only status 0 and status 3 have operations. With status 0 a merged row gets 1 in front
        // of the 2 and 3 of a single row; with status 3 merging makes no difference.
        const Kind kinds[] = {
            {"single issued", 0, 0, 0, {{2, 3, 0}}},       {"merged issued", 0, 3, kPicture, {{1, 2, 3}}},
            {"single waiting", 3, 1, kVideo, {{4, 5, 0}}}, {"merged waiting", 3, 2, 0, {{4, 5, 0}}},
            {"undone", 1, 0, kPicture, {{0, 0, 0}}},       {"listed as issued", 2, 0, 0, {{0, 0, 0}}},
            {"merged listed", 2, 4, kVideo, {{0, 0, 0}}},  {"rejected", 4, 0, 0, {{0, 0, 0}}},
            {"approved", 5, 0, kPicture, {{0, 0, 0}}},     {"unknown status", 9, 3, 0, {{0, 0, 0}}},
        };
        const QString picture = kValuesPicture;
        for (const Kind &k : kinds) {
            const auto add = [&k](int column, const char *what, const QVariant &display,
                                  const QVariant &second) {
                // Names each entry after its kind and column, for example "single issued/3 count",
                // so a failure points to the cell.
                QTest::addRow("%s/%d %s", k.name, column, what)
                    << k.status << k.merged << k.mediaType << column << display << second;
            };
            // A merged row shows one name and the number of pupils on a second line: with 3 it
            // reads 刘佳怡, then 等3位同学.
            const QString name =
                k.merged > 1 ? QStringLiteral("刘佳怡\n等%1位同学").arg(k.merged) : QStringLiteral("周欣怡");
            add(0, "check", false, false);
            add(1, "name", name, name);
            add(2, "badge", QStringLiteral("/data/badge/praise_speak.png"), 2);
            // A single row counts 1 even where its merged value is 0.
            add(3, "count", k.merged > 1 ? k.merged : 1, k.merged > 1 ? k.merged : 1);
            add(4, "remark", QStringLiteral("回答问题声音响亮"), QStringLiteral("积极发言"));
            // The two roles differ here: the display role gives the local path of the picture, the
            // user role its media type. Without resources they are an empty string and 0.
            add(5, "media", k.mediaType ? DataDir::tempFilePath(picture) : QString(), k.mediaType);
            add(6, "time", QStringLiteral("2024-03-15 10:12:00"), QStringLiteral("2024-03-15 10:12:00"));
            // The status is passed through unchanged, including the unknown 9.
            add(7, "status", k.status, k.status);
            add(8, "first operation", k.operations[0], k.operations[0]);
            add(9, "second operation", k.operations[1], k.operations[1]);
            add(10, "third operation", k.operations[2], k.operations[2]);
            // Columns on either side of the table give an invalid QVariant, not an empty string.
            add(11, "beyond", QVariant(), QVariant());
            add(-1, "before", QVariant(), QVariant());
        }
    }
    void cellValues()
    {
        QFETCH(int, status);
        QFETCH(int, merged);
        QFETCH(int, mediaType);
        QFETCH(int, column);
        QFETCH(QVariant, display);
        QFETCH(QVariant, second);

        QList<BadgeDetailMedia> resources;
        if (mediaType) {
            // Only the first resource counts.
            resources << media(mediaType, kValuesPicture)
                      << media(mediaType == kVideo ? kPicture : kVideo,
                               QStringLiteral("http://127.0.0.1:9/b.jpg"));
        }
        // Declared before the model because mRows keeps only the address of the record.
        BadgeDetail record = row(status, merged, resources);
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        model.mRows = {&record};

        QCOMPARE(model.data(MyModelIndex(0, column, &model), Qt::DisplayRole), display);
        QCOMPARE(model.data(MyModelIndex(0, column, &model), Qt::UserRole), second);
        // Nothing outside the rows.
        QCOMPARE(model.data(MyModelIndex(1, column, &model), Qt::DisplayRole), QVariant());
    }

    void headerTexts()
    {
        // The school calls its badges by another word: the badge column's header follows it.
        QVERIFY(useBadgeWord(QDir(mFix->env.dataDir()).filePath(QStringLiteral("alias.txt")),
                             QStringLiteral("小星星")));

        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        QStringList texts;
        // Runs one past the last column, 11, to see that it has no text. Column 0 is left out
        // since its header is a check mark, tested below.
        for (int c = 1; c <= 12; ++c)
            texts << model.headerData(c).toString();
        // The three operation columns share one title: it stands over column 8, while 9 and 10
        // stay empty.
        QCOMPARE(texts, (QStringList{QStringLiteral("姓名"), QStringLiteral("小星星"), QStringLiteral("个数"),
                                     QStringLiteral("评语"), QStringLiteral("图片和视频"),
                                     QStringLiteral("颁发时间"), QStringLiteral("状态"),
                                     QStringLiteral("操作"), QString(), QString(), QString(), QString()}));
        // Column 0 gives the state of the header check as a bool.
        QCOMPARE(model.headerData(0), QVariant(false));
        model.mHeaderChecked = true;
        QCOMPARE(model.headerData(0), QVariant(true));
        QCOMPARE(model.rowCount(), 0);
    }

    void checkMarks()
    {
        BadgeDetail rows[] = {row(0, 0), row(0, 3), row(3, 0)};
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        model.mRows = {&rows[0], &rows[1], &rows[2]};
        QSignalSpy counts(&model, &BadgeDetailViewModel::checked_count_changed);
        QSignalSpy updated(&model, &MyViewModel::dataUpdated);

        const auto check = [&model](int r, bool on) { model.setData(MyModelIndex(r, 0, &model), on); };
        // The rows are checked out of order, last one first, so the header cannot simply follow
        // the last row touched.
        check(2, true);
        check(0, true);
        QVERIFY(!model.mHeaderChecked);
        check(1, true); // the last unchecked row
        QVERIFY(model.mHeaderChecked);
        QCOMPARE(model.headerData(0), QVariant(true));
        QCOMPARE(model.data(MyModelIndex(1, 0, &model), Qt::DisplayRole), QVariant(true));
        check(0, false); // any row unchecked clears the header
        QVERIFY(!model.mHeaderChecked);
        QVERIFY(!rows[0].selected);
        check(1, true); // checking a checked row again counts again
        // Checking rows 2, 0 and 1 gives 1, 2, 3; clearing row 0 gives 2; checking row 1 again
        // changes nothing but still reports 2.
        QCOMPARE(ints(counts), (QList<int>{1, 2, 3, 2, 2}));
        QCOMPARE(updated.count(), 5);

        // Only the check column takes a value, and only on a row.
        model.setData(MyModelIndex(0, 1, &model), true);
        model.setData(MyModelIndex(0, 7, &model), true);
        model.setData(MyModelIndex(3, 0, &model), true);
        model.setData(MyModelIndex(-1, 0, &model), true);
        // The four calls above, on two other columns and on the rows 3 and -1 outside the table,
        // must emit nothing.
        QCOMPARE(counts.count(), 5);
        QCOMPARE(updated.count(), 5);
        QVERIFY(!rows[0].selected);
    }

    void setAllChecked_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("count");
        QTest::newRow("all on") << true << 4 << 4;
        QTest::newRow("all off") << false << 4 << 0;
        // Without rows the header check still takes the new state, and the count of 0 is still
        // reported.
        QTest::newRow("on without rows") << true << 0 << 0;
    }
    void setAllChecked()
    {
        QFETCH(bool, checked);
        QFETCH(int, rows);
        QFETCH(int, count);
        QList<BadgeDetail> records;
        // Alternates between status 0 and 3 with different merged values, because none of that may
        // keep a row from being checked.
        for (int i = 0; i < rows; ++i)
            records << row(i % 2 ? 3 : 0, i);
        // Start from the opposite, one row already as wanted.
        for (BadgeDetail &r : records)
            r.selected = !checked;
        // With one of four rows already right, the count must still be 4, the number of checked
        // rows, and not 3, the number changed.
        if (!records.isEmpty())
            records.first().selected = checked;
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        // These are addresses of the list's own elements, so nothing may be added to records from
        // here on.
        for (BadgeDetail &r : records)
            model.mRows << &r;
        model.mHeaderChecked = !checked;
        QSignalSpy counts(&model, &BadgeDetailViewModel::checked_count_changed);
        QSignalSpy updated(&model, &MyViewModel::dataUpdated);

        model.setAllChecked(checked);
        QCOMPARE(model.mHeaderChecked, checked);
        for (const BadgeDetail &r : records)
            QCOMPARE(r.selected, checked);
        // One signal for the whole pass, not one per row.
        QCOMPARE(ints(counts), QList<int>{count});
        QCOMPARE(updated.count(), 1);
    }

    // The table repaints many times while the picture loads: one request, one repaint after it.
    void missingPictureFetchedOnce()
    {
        const QString url = resUrl(QStringLiteral("photo_9002.jpg"));
        const QString path = DataDir::tempFilePath(url);
        // The test means something only if the picture is not on disk yet.
        QVERIFY(!QFileInfo::exists(path));
        // Holds the reply back for half a second, so the download is still running during the
        // repaints below.
        mFix->platform.setDelay(FakePlatform::Platform, QStringLiteral("/upload/res/photo_9002.jpg"), 500);
        // Both rows show the same picture, so two cells ask for one file.
        BadgeDetail records[] = {row(0, 0, {media(kPicture, url)}), row(0, 3, {media(kPicture, url)})};
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        model.mRows = {&records[0], &records[1]};
        BadgeDetailDelegate delegate;
        const std::unique_ptr<MyTableView> view = showTable(&model, &delegate);
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), kWindowWaitMs));
        // Declared after the view and so destroyed before it; Qt then removes the filter by
        // itself.
        PaintCounter paints;
        view->viewport()->installEventFilter(&paints);
        QSignalSpy updated(&model, &MyViewModel::dataUpdated);
        // The signal is overloaded; this picks the form with path, code and tag.
        QSignalSpy finished(PlatMgr::instance()->downloads(),
                            qOverload<QString, int, QString>(&DownloadApi::file_download_finished));

        for (int i = 0; i < 20; ++i) {
            // repaint() paints at once, whereas update() could merge several calls into one, so
            // each round really goes through the model.
            view->viewport()->repaint();
            QCOMPARE(model.data(MyModelIndex(i % 2, 5, &model), Qt::DisplayRole).toString(), path);
        }
        // One download running, none waiting behind it.
        QVERIFY(PlatMgr::instance()->downloads()->isDownloading());
        // An empty queue shows that neither the second row nor a repaint asked for the file again.
        QCOMPARE(PlatMgr::instance()->downloads()->queuedDownloads(), 0);
        // The repaints forced so far; the arrival of the picture has to cause at least one more.
        const int before = paints.paints;
        // Starts at -1, so the 0 expected below can only come from the signal.
        int code = -1;
        QVERIFY(waitForDownload(finished, path, &code));
        QCOMPARE(code, 0);
        QCOMPARE(finished.last().at(2).toString(), BadgeDetailViewModel::kImageTag);
        QVERIFY(QFileInfo::exists(path));
        // One signal serves both rows that show the picture.
        QCOMPARE(updated.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(paints.paints > before, 5000);

        // Now drawn from the file: green is the top-left square of the photo.
        const QImage cell = paintCell(model, 0, 5, QSize(120, 85));
        // The area has 60 x 45 = 2700 pixels; more than 2000 must be green, which leaves some room
        // at its edges.
        QVERIFY(countColour(cell, QRect(30, 20, 60, 45), QColor(46, 158, 91)) > 2000);

        for (int i = 0; i < 10; ++i)
            view->viewport()->repaint();
        QTest::qWait(200);
        // Thirty forced repaints of two cells, before and after the arrival, led to a single
        // request.
        QCOMPARE(resRequests(QStringLiteral("photo_9002.jpg")), 1);
    }

    // A picture that cannot be had is not asked for again while the table lives; the next
    // table (the history opened again) asks once more.
    void failedPictureNotAskedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray();
        // The request itself succeeds here, but what arrives cannot be read as an image.
        QTest::newRow("not a picture") << 200 << QByteArray("<html>busy</html>");
    }
    void failedPictureNotAskedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const QString name = QStringLiteral("photo_9203.jpg");
        const QString route = QStringLiteral("/upload/res/") + name;
        const QString url = resUrl(name);
        const QString path = DataDir::tempFilePath(url);
        // Both data rows use the same file name, so whatever an earlier one stored is removed
        // first.
        QFile::remove(path);
        mFix->platform.setStatus(FakePlatform::Platform, route, status);
        if (!body.isEmpty())
            mFix->platform.setBody(FakePlatform::Platform, route, body);

        // Of type video this time: its cover is fetched in the same way as a picture.
        BadgeDetail record = row(0, 0, {media(kVideo, url)});
        // Each round makes a new model, because the memory of a failed picture must not outlast
        // it. The platform's count is not cleared in between.
        for (int opening = 1; opening <= 2; ++opening) {
            BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
            model.mRows = {&record};
            BadgeDetailDelegate delegate;
            const std::unique_ptr<MyTableView> view = showTable(&model, &delegate);
            QVERIFY(QTest::qWaitForWindowExposed(view.get(), kWindowWaitMs));
            QSignalSpy finished(PlatMgr::instance()->downloads(),
                                qOverload<QString, int, QString>(&DownloadApi::file_download_finished));
            QSignalSpy updated(&model, &MyViewModel::dataUpdated);
            view->viewport()->repaint();
            int code = -1;
            QVERIFY(waitForDownload(finished, path, &code));
            for (int i = 0; i < 10; ++i) {
                view->viewport()->repaint();
                model.data(MyModelIndex(0, 5, &model), Qt::DisplayRole);
            }
            // Gives a request made by mistake the time to reach the platform before the requests
            // are counted.
            QTest::qWait(300);
            // One request in the first round and two after the second: each opening asks exactly
            // once.
            QCOMPARE(resRequests(name), opening);
            // The 404 must report code 1 and leave the table alone. For the reply that is no
            // picture, neither the code nor the updates are checked.
            if (status != 200) {
                QCOMPARE(code, 1);
                QCOMPARE(updated.count(), 0);
            }
            // Whatever came is not a picture: the cell keeps the default picture.
            QVERIFY(!QFileInfo::exists(path) || QPixmap(path).isNull());
        }
    }

    // A video whose cover has not come yet: the default picture under the play mark; the cover
    // replaces the default once it is in.
    void videoCoverArrives()
    {
        const QString url = resUrl(QStringLiteral("cover_9002.jpg"));
        // Keeps the cover away long enough for the first cell to be painted without it.
        mFix->platform.setDelay(FakePlatform::Platform, QStringLiteral("/upload/res/cover_9002.jpg"), 800);
        BadgeDetail record = row(0, 0, {media(kVideo, url)});
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        model.mRows = {&record};
        QSignalSpy updated(&model, &MyViewModel::dataUpdated);

        const QSize size(120, 85);        // the picture square: 59 x 59 at (30, 13)
        const QRect corner(32, 15, 8, 8); // under the square's corner, clear of the play mark
        // 59 / 2 is 29 in whole numbers, so this is the point (61, 42), inside the play mark.
        const QPoint middle(30 + 59 / 2 + 2, 13 + 59 / 2);
        // The default picture in the corner (not the cover yet), the play mark's white in the middle.
        QImage before = paintCell(model, 0, 5, size);
        // None of the cover's orange may show yet. Painting this cell is also what makes the model
        // ask for the cover.
        QCOMPARE(countColour(before, corner, QColor(240, 140, 20)), 0);
        QVERIFY(isLight(before.pixelColor(middle)));

        // Runs the event loop until the model reports the cover; no table is shown here, so the
        // cell is painted again by hand.
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 15000);
        QImage after = paintCell(model, 0, 5, size);
        // All 8 x 8 = 64 pixels of the corner must now have the cover's orange.
        QCOMPARE(countColour(after, corner, QColor(240, 140, 20)), 64);
        // Only the cover's top square shows: nothing of its purple rest.
        QCOMPARE(countColour(after, after.rect(), QColor(120, 40, 160)), 0);
        QVERIFY(isLight(after.pixelColor(middle)));
        QCOMPARE(resRequests(QStringLiteral("cover_9002.jpg")), 1);
    }

    // Downloads of others, and failures, leave the table as it is.
    void otherDownloadsIgnored_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("updates");
        QTest::newRow("another tag") << 0 << QStringLiteral("badge_image") << 0;
        QTest::newRow("no tag") << 0 << QString() << 0;
        QTest::newRow("own tag failed") << 1 << BadgeDetailViewModel::kImageTag << 0;
        // The finished file belongs to no row, and still an update is expected: code and tag
        // decide, not the path.
        QTest::newRow("own tag") << 0 << BadgeDetailViewModel::kImageTag << 1;
    }
    void otherDownloadsIgnored()
    {
        QFETCH(int, code);
        QFETCH(QString, tag);
        QFETCH(int, updates);
        BadgeDetail record = row(0, 0);
        BadgeDetailViewModel model(*PlatMgr::instance()->downloads());
        model.mRows = {&record};
        QSignalSpy updated(&model, &MyViewModel::dataUpdated);
        QSignalSpy changed(&model, &MyViewModel::dataChanged);
        // Emitted straight from the test, with no download behind it. The model lives in the same
        // thread, so the result can be checked at once.
        Q_EMIT PlatMgr::instance()->downloads()->file_download_finished(mFix->env.dataFile(QStringLiteral("x.png")),
                                                               code, tag);
        QCOMPARE(updated.count(), updates);
        // An arriving picture is announced through dataUpdated alone; dataChanged, which
        // showTable() uses to announce new rows, stays silent.
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_MAIN(TestBadgeDetailViewModel)
#include "tst_badgedetailviewmodel.moc"
