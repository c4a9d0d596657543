#pragma once

#include "cloud/examrecord.h"
#include "cloud/resultupload.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class PlatMgr;

// Asks the class's records of a paper whether a class test's upload of uncertain outcome was taken
// (a time-out, a connection cut, an unreadable answer): the platform takes no idempotency key, so
// the upload line sends such an entry again only when the records do not hold it.
//
// The question goes by a request of its own; the replies to other readers' record requests are of
// another paper, class or moment and are not taken.
class ResultRecordCheck : public QObject
{
    Q_OBJECT
public:
    explicit ResultRecordCheck(PlatMgr *platform, QObject *parent = nullptr);

    // Asks the records of the entry's paper and class (a class test's entry).
    void ask(const ResultUpload &entry);
    // Whether an answer is awaited.
    bool asking() const { return mAsking; }
    // No answer is awaited any more: it came, or the session ended under the question.
    void end() { mAsking = false; }

    // The record among `records` that holds the entry's question with the same answers (the known
    // record only, when its answering has one); -1 when none does.
    static int recordHolding(const ResultUpload &entry, const QList<ExamRecord> &records, int knownId);

Q_SIGNALS:
    // The answer to ask(): code 0 and the records read (valid while the signal is emitted), or the
    // failure's code and message.
    void answered(ResultUpload::Route route, int code, const QString &msg, const QList<ExamRecord> &records);

private:
    void onRecords(ResultUpload::Route route, int code, const QString &msg, int request);

    QPointer<PlatMgr> mPlatform;
    bool mAsking = false;
    int mRequest = 0;
};
