// The memory bound that picture decodes share: one alone always starts, a second that would pass
// the bound waits until room is given back, and a wait that is cancelled takes nothing.
#include "foundation/decodebudget.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestDecodeBudget : public QObject
{
    Q_OBJECT

    static bool never() { return false; }

private Q_SLOTS:
    void aloneAlwaysStarts()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.take(250, never));
        budget.give(250);
        QVERIFY(budget.take(60, never));
        QVERIFY(budget.take(40, never));
    }

    void waitsForRoom()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.take(70, never));
        std::atomic<bool> waiting{false};
        std::atomic<bool> taken{false};
        std::thread second([&] {
            // Asked only while it waits for room.
            taken = budget.take(50, [&waiting] {
                waiting = true;
                return false;
            });
        });
        // It waits while the first holds its share ...
        QTRY_VERIFY(waiting.load());
        QVERIFY(!taken);
        // ... and starts once that is given back.
        budget.give(70);
        second.join();
        QVERIFY(taken);
    }

    void cancelledWaitTakesNothing()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.take(70, never));
        std::atomic<bool> cancel{false};
        std::atomic<int> result{-1};
        std::thread second([&] { result = budget.take(50, [&cancel] { return cancel.load(); }) ? 1 : 0; });
        cancel = true;
        second.join();
        QCOMPARE(result.load(), 0);
        // Nothing of the cancelled share stays held: the rest of the bound is there to take.
        QVERIFY(budget.take(30, never));
    }
};

QTEST_GUILESS_MAIN(TestDecodeBudget)
#include "tst_decodebudget.moc"
