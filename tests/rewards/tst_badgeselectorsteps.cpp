// The detail steps that the badge picker opens: which close when, where they lie, what the
// picker hands on from them, and saving a choice among the frequent ones against the fake
// platform, with and without the stored list loaded.
#include "messageboxwatcher.h"
#include "pickertestkit.h"

#include "foundation/roundtitlebar.h"
#include "rewards/usedbadgeitem.h"

#include <QPointer>
#include <QtTest>

using namespace pickerkit;

class TestBadgeSelectorSteps : public PickerTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(startCase()); }
    void cleanupTestCase() { finishCase(); }
    void init() { QVERIFY(startTest()); }
    void cleanup() { finishTest(); }

    // Every tab closes the open steps; "常用" also forgets the checked tile.
    void tabsCloseSteps_data()
    {
        QTest::addColumn<bool>("fromUsed");
        QTest::addColumn<QString>("tab");
        QTest::newRow("frequent tile, to praise") << true << "btnPositive";
        QTest::newRow("frequent tile, to needs improvement") << true << "btnNegative";
        QTest::newRow("frequent tile, 常用 again") << true << "btnUsed";
        QTest::newRow("reason, to 常用") << false << "btnUsed";
        QTest::newRow("reason, to needs improvement") << false << "btnNegative";
        QTest::newRow("reason, praise again") << false << "btnPositive";
    }
    void tabsCloseSteps()
    {
        QFETCH(bool, fromUsed);
        QFETCH(QString, tab);
        QPointer<BadgeSelector> picker = openPicker();
        if (fromUsed) {
            QTest::mouseClick(picker->usedItems().at(1), Qt::LeftButton);
        } else {
            picker->onPositiveClicked();
            QVERIFY(pickReason(picker, QStringLiteral("认真听讲"), QStringLiteral("积极思考")));
            // A second reason lies on top; both stay until the picker closes them.
            QVERIFY(pickReason(picker, QStringLiteral("积极发言"), QStringLiteral("积极发言")));
        }
        QCOMPARE(openSteps(*mHost).size(), fromUsed ? 1 : 2);
        QTest::mouseClick(picker->findChild<QPushButton *>(tab), Qt::LeftButton);
        QTRY_COMPARE(openSteps(*mHost).size(), 0);
        QCOMPARE(picker->findChild<QPushButton *>(tab)->isChecked(), true);
        if (fromUsed && tab == QLatin1String("btnUsed")) {
            QCOMPARE(picker->checkedUsedItem(), nullptr);
            QVERIFY(!picker->usedItems().at(1)->isChecked());
        }
        delete picker;
    }

    // The title bar's close button and the picker's end take every step along.
    void closingThePicker_data()
    {
        QTest::addColumn<bool>("viaTitleBar");
        QTest::newRow("title bar") << true;
        QTest::newRow("deleted") << false;
    }
    void closingThePicker()
    {
        QFETCH(bool, viaTitleBar);
        QPointer<BadgeSelector> picker = openPicker();
        picker->onPositiveClicked();
        QVERIFY(pickReason(picker, QStringLiteral("认真听讲"), QStringLiteral("认真听讲")));
        QVERIFY(pickReason(picker, QStringLiteral("乐于助人"), QStringLiteral("乐于助人")));
        QCOMPARE(openSteps(*mHost).size(), 2);
        if (viaTitleBar)
            Q_EMIT picker->findChild<RoundTitleBar *>(QStringLiteral("title_bar"))->close_clicked();
        else
            delete picker;
        QTRY_VERIFY(!picker);
        QTRY_COMPARE(mHost->findChildren<BadgeDetailSelector *>().size(), 0);
    }

    // The step opens right under the panel, or over its lower part when the screen ends first.
    void stepPlacement_data()
    {
        QTest::addColumn<int>("spare");
        QTest::addColumn<bool>("below");
        QTest::newRow("room for the step") << 0 << true;
        QTest::newRow("one pixel short") << -1 << false;
    }
    void stepPlacement()
    {
        QFETCH(int, spare);
        QFETCH(bool, below);
        QPointer<BadgeSelector> picker = openPicker();
        const QRect panel = picker->content()->geometry();
        const QPoint corner(panel.x(), panel.y() + panel.height());
        BadgeFixture::setScreenHeight(picker->mapToGlobal(corner).y() + scaledInt(220) + spare +
                                      scaledInt(40));
        QTest::mouseClick(picker->usedItems().at(0), Qt::LeftButton);
        BadgeDetailSelector *step = openSteps(*mHost).value(0);
        QVERIFY(step);
        QCOMPARE(step->size(), QSize(scaledInt(870), scaledInt(220)));
        QCOMPARE(step->pos(), below ? corner : corner - QPoint(0, step->height()));
        // Picker and step together sit in the middle of the window.
        QCOMPARE(panel.y(), (mHost->height() - panel.height()) / 2 - scaledInt(220) / 2);
        delete picker;
    }

    // "颁发" in the step passes the choice on through the picker, which then closes.
    void choiceHandedOn()
    {
        QPointer<BadgeSelector> picker = openPicker();
        picker->onPositiveClicked();
        const std::unique_ptr<QList<Chosen>> chosen(recordChoices(picker));
        QPointer<BadgeDetailSelector> step =
            pickReason(picker, QStringLiteral("积极发言"), QStringLiteral("积极发言"));
        QVERIFY(step);
        step->onAddCount();
        step->onAddCount();
        step->onAddPoint();
        auto *issue = step->findChild<QPushButton *>(QStringLiteral("btnIssue"));
        const QPoint centre = issue->mapToGlobal(issue->rect().center());
        QTest::mouseClick(issue, Qt::LeftButton);
        QCOMPARE(chosen->size(), 1);
        const Badge badge = chosen->first().badge;
        const BadgeRes res = chosen->first().res;
        QCOMPARE(badge.id, 2);
        QCOMPARE(badge.name, QStringLiteral("积极发言"));
        QCOMPARE(res.id, 21);
        QCOMPARE(res.bonuspoint, 3);
        QCOMPARE(res.remark, QStringLiteral("回答问题声音响亮"));
        QCOMPARE(chosen->first().ptSrc, centre);
        QCOMPARE(chosen->first().count, 3);
        QTRY_VERIFY(!picker);
        QTRY_VERIFY(!step);
    }

    // A frequent pair hands on only what the entry holds: the badge id and picture, and the reason.
    void frequentChoiceHandedOn()
    {
        QPointer<BadgeSelector> picker = openPicker();
        const std::unique_ptr<QList<Chosen>> chosen(recordChoices(picker));
        QTest::mouseClick(picker->usedItems().at(2), Qt::LeftButton);
        BadgeDetailSelector *step = openSteps(*mHost).value(0);
        QVERIFY(step);
        // 100 points lie outside the reason's 1..10: back into range first.
        for (int i = 0; i < 90; ++i)
            step->onSubPoint();
        QTest::mouseClick(step->findChild<QPushButton *>(QStringLiteral("btnIssue")), Qt::LeftButton);
        QCOMPARE(chosen->size(), 1);
        const Badge badge = chosen->first().badge;
        const BadgeRes res = chosen->first().res;
        QCOMPARE(badge.id, 2);
        QVERIFY(badge.name.isEmpty());
        QVERIFY(badge.res.isEmpty());
        QVERIFY(badge.imgUrl.endsWith(QLatin1String("/upload/badge/praise_speak.png")));
        QCOMPARE(res.id, 21);
        QCOMPARE(res.bonuspoint, 10);
        QCOMPARE(res.maxBonuspoint, 10);
        QCOMPARE(res.minBonuspoint, 1);
        QCOMPARE(res.questionEnable, 0);
        QTRY_VERIFY(!picker);
    }

    // Saving with the stored list loaded: one upload of the whole list, the new pair first and
    // at most 100; the page shows it and the save button hides until the choice differs.
    void saveLoaded_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("two stored") << 2;
        QTest::newRow("a full list of 100") << 100;
    }
    void saveLoaded()
    {
        QFETCH(int, stored);
        QJsonArray list;
        for (int i = 0; i < stored; ++i)
            list.append(badgefixture::stored(1, 11, QStringLiteral("第%1条").arg(i), 1));
        QVERIFY(mFix->loadUsed(list));
        mFix->platform.clearRequests();
        QPointer<BadgeSelector> picker = openPicker();
        QCOMPARE(picker->usedItems().size(), stored);
        picker->onPositiveClicked();
        BadgeDetailSelector *step =
            pickReason(picker, QStringLiteral("乐于助人"), QStringLiteral("乐于助人"));
        QVERIFY(step);
        auto *save = step->findChild<QPushButton *>(QStringLiteral("btnSaveUsed"));
        QVERIFY(!save->isHidden());
        step->onAddPoint();
        QSignalSpy updated(step, &BadgeDetailSelector::used_bdage_updated);

        MessageBoxWatcher boxes;
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("已添加至常用项"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QVERIFY(boxes.last().autoTimeout);
        QCOMPARE(updated.size(), 1);

        QTRY_COMPARE(mFix->usedUploads().size(), 1);
        const FakePlatform::Request upload = mFix->usedUploads().first();
        QCOMPARE(upload.value(QStringLiteral("key")), mFix->userDataKey());
        const QJsonArray sent =
            QJsonDocument::fromJson(upload.value(QStringLiteral("data")).toUtf8()).array();
        const int expected = qMin(stored + 1, 100);
        QCOMPARE(sent.size(), expected);
        const QJsonObject head = sent.first().toObject();
        QCOMPARE(head.value(QLatin1String("badgeId")).toInt(), 3);
        QCOMPARE(head.value(QLatin1String("resId")).toInt(), 31);
        QCOMPARE(head.value(QLatin1String("resBounsPoint")).toInt(), 4);
        QCOMPARE(head.value(QLatin1String("resRemark")).toString(), QStringLiteral("主动帮助同学"));
        QCOMPARE(sent.at(1).toObject().value(QLatin1String("resTitle")).toString(), QStringLiteral("第0条"));

        // The page is rebuilt with the new pair first, nothing checked.
        QCOMPARE(picker->usedItems().size(), expected);
        QCOMPARE(picker->usedItems().first()->findChild<QLabel *>(QStringLiteral("badgeTitle"))->text(),
                 QStringLiteral("乐于助人"));
        QCOMPARE(picker->usedItems().first()->findChild<QLabel *>(QStringLiteral("labelPoints"))->text(),
                 QStringLiteral("+4"));
        QCOMPARE(picker->checkedUsedItem(), nullptr);

        QVERIFY(save->isHidden());
        step->onAddPoint();
        QVERIFY(!save->isHidden());
        step->onSubPoint();
        QVERIFY(save->isHidden());
        delete picker;
    }

    // Without the stored list the client refuses at once: nothing is sent, the refusal is shown
    // instead of success, and the page stays as it was.
    void saveRefused()
    {
        QPointer<BadgeSelector> picker = openPicker();
        const QList<UsedBadgeItem *> before = picker->usedItems();
        QCOMPARE(before.size(), 4);
        QVERIFY(mFix->failUsedLoad());
        mFix->platform.clearRequests();
        picker->onPositiveClicked();
        BadgeDetailSelector *step =
            pickReason(picker, QStringLiteral("乐于助人"), QStringLiteral("乐于助人"));
        QVERIFY(step);
        QSignalSpy updated(step, &BadgeDetailSelector::used_bdage_updated);
        auto *save = step->findChild<QPushButton *>(QStringLiteral("btnSaveUsed"));

        MessageBoxWatcher boxes;
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("常用列表尚未加载，请稍后重试"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(picker->usedItems(), before);
        QVERIFY(!save->isHidden());
        // The refusal came within the call; give a stray request every chance to show.
        QTest::qWait(300);
        QCOMPARE(mFix->usedUploads().size(), 0);
        delete picker;
    }
};

QTEST_MAIN(TestBadgeSelectorSteps)
#include "tst_badgeselectorsteps.moc"
