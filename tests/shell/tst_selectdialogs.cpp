// The school and authoriser choices: what the caller reads after exec(), and what reaches the
// platform when an authoriser is chosen.
#include "logintest.h"

#include "foundation/scale.h"
#include "sampleschool.h"
#include "shell/authorizerselectdialog.h"
#include "shell/schoolselectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs `act` from the dialog's own event loop, once exec() is under way.
int execWith(QDialog &dialog, const std::function<void()> &act)
{
    // The timer fires only once exec() has started the event loop, so the act finds the dialog
    // running. The act must close the dialog, or exec() does not return. Its by-reference captures
    // stay valid because this call outlasts it.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

// The two user ids, 1002 and 1003, are what the rows of authorizerChoice expect to be sent, in
// this order.
QList<Authorizer> sampleAuthorizers()
{
    Authorizer first;
    first.userName = QStringLiteral("zhaoqiang");
    first.userId = 1002;
    first.realName = QStringLiteral("赵强");
    first.userAgentBusinessIds = {1};
    Authorizer second;
    second.userName = QStringLiteral("sunli");
    second.userId = 1003;
    second.realName = QStringLiteral("孙丽");
    second.userAgentBusinessIds = {1};
    return {first, second};
}

} // namespace

class TestSelectDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void schoolChoice_data();
    void schoolChoice();
    void authorizerChoice_data();
    void authorizerChoice();

private:
    std::unique_ptr<LoginTest> mTest;
    std::unique_ptr<LogCapture> mLog;
};

// One login serves all rows, so the acting teacher carries over from row to row. If the login
// fails, QtTest runs none of the test functions.
void TestSelectDialogs::initTestCase()
{
    Q_INIT_RESOURCE(answer);
    // Set before any dialog is built, since the expected size in schoolChoice is computed from the
    // same rates.
    setScaleRates(96, 1920);
    mTest = std::make_unique<LoginTest>();
    mLog = std::make_unique<LogCapture>();
    mTest->reset();
    QVERIFY(logInSampleTeacher(PlatMgr::instance(), 20000));
}

void TestSelectDialogs::cleanupTestCase()
{
    mTest->reset();
}

// Requests and log lines are counted per row. Without the clearing, "on_btnOK_clicked : 0" from
// the first school row would still be there in the row where Escape keeps index 0, which requires
// its absence.
void TestSelectDialogs::init()
{
    mTest->platform.clearRequests();
    mLog->clear();
}

void TestSelectDialogs::schoolChoice_data()
{
    // A pick of -1 leaves the combo box as the dialog set it up.
    QTest::addColumn<int>("pick");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");

    QTest::newRow("OK on the first") << 0 << false << 0 << int(QDialog::Accepted);
    QTest::newRow("OK on the second") << 1 << false << 1 << int(QDialog::Accepted);
    QTest::newRow("Escape keeps the first") << -1 << true << 0 << int(QDialog::Rejected);
    // currentIndex() still gives the picked 1 after a rejection, so a caller has to look at the
    // result of exec() before using the index.
    QTest::newRow("Escape after picking the second") << 1 << true << 1 << int(QDialog::Rejected);
}

void TestSelectDialogs::schoolChoice()
{
    QFETCH(int, pick);
    QFETCH(bool, escape);
    QFETCH(int, index);
    QFETCH(int, result);

    SchoolSelectDialog dialog(QStringLiteral("请选择所在校区"),
                              {QStringLiteral("示范小学"), QStringLiteral("示范小学北校区")}, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("请选择所在校区"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelTitle"))->text(),
             QStringLiteral("请选择所在校区"));
    QCOMPARE(dialog.size(), scaledSize(QSize(433, 298)));
    // A title bar, but no button on it.
    QVERIFY(dialog.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));

    const int got = execWith(dialog, [&] {
        if (pick >= 0)
            dialog.findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(pick);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QCOMPARE(got, result);
    QCOMPARE(dialog.currentIndex(), index);
    // The line must be there after OK and absent after Escape: picking the second and pressing OK
    // logs "on_btnOK_clicked : 1".
    QCOMPARE(mLog->contains(QStringLiteral("on_btnOK_clicked : %1").arg(index)), !escape);
}

void TestSelectDialogs::authorizerChoice_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("sent");

    QTest::newRow("OK on the first row") << 0 << true << 1002;
    QTest::newRow("OK on the second row") << 1 << true << 1003;
    // Row 1 is selected before cancelling, so a selection alone must send nothing. The -1 is not
    // compared with anything.
    QTest::newRow("Cancel") << 1 << false << -1;
}

void TestSelectDialogs::authorizerChoice()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    QFETCH(int, sent);

    // Read anew in each row, because an accepted choice changes it: after the second row it is
    // 1003.
    const int actingBefore = PlatMgr::instance()->teacherUserId();
    AuthorizerSelectDialog dialog(*PlatMgr::instance(), sampleAuthorizers(), nullptr);
    dialog.setWindowTitle(QStringLiteral("请选择"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QCOMPARE(list->count(), 2);
    // The list shows the real name, not the user name "sunli".
    QCOMPARE(list->item(1)->text(), QStringLiteral("孙丽"));
    QCOMPARE(list->currentRow(), 0);

    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const int result = execWith(dialog, [&] {
        list->setCurrentRow(row);
        QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QCOMPARE(result, int(ok ? QDialog::Accepted : QDialog::Rejected));
    // The choice is with the cloud client by the time exec() returns.
    QCOMPARE(PlatMgr::instance()->teacherUserId(), ok ? sent : actingBefore);
    const QString path = QStringLiteral("/choose/authorizer.htm");
    if (ok) {
        // The request may arrive after exec() has returned, so it is polled for, unlike the id
        // above.
        QTRY_COMPARE(mTest->platform.count(FakePlatform::Platform, path), 1);
        QCOMPARE(mTest->platform.last(FakePlatform::Platform, path).value(QStringLiteral("authorizerUserId")),
                 QString::number(sent));
        QVERIFY(mLog->contains(QStringLiteral("accepted")));
    } else {
        // An absence cannot be polled for, so a stray request is given time to arrive before the
        // count.
        QTest::qWait(200);
        QCOMPARE(mTest->platform.count(FakePlatform::Platform, path), 0);
    }
}

QTEST_MAIN(TestSelectDialogs)
#include "tst_selectdialogs.moc"
