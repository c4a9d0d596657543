#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/team.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>

class BadgeApi;
class BadgeHistoryApi;
class LessonApi;
class Settings;
class StudentData;
struct BadgeDetail;

// One window's badge award, without a screen: sends it to the platform, hears the platform's
// results, tells the window what each means for it, and takes the last accepted award back one
// badge at a time.
//
// An award sent is pending until the platform's result for it arrives; only then does it become
// the award that undo takes back. A failed award, or one dropped (the window stopped listening
// before its result came), leaves the previous award to undo. Results that arrive while nothing
// is pending belong to another window's award and change nothing here.
class AwardFlow : public QObject
{
    Q_OBJECT
public:
    // What a result of the platform is to the window.
    enum Outcome {
        Ignored, // no award of the window is pending: another window's result
        Notice,  // code 100: accepted with a notice, the success follows
        Success, // code 0: accepted
        Failure  // any other code
    };
    Q_ENUM(Outcome)

    // One award: `count` badges for one reason to the students (ids joined by ","), the badge's
    // points also counted for their teams when `forTeams`, and the teams' ids ("" for none).
    // `sentence` is spoken once the platform has made the award ("" for silence).
    struct Award
    {
        QString studentIds;
        Badge badge;
        BadgeRes reason;
        int count = 1;
        bool forTeams = false;
        QString teamIds;
        QString sentence;
        // The lesson and day the award belongs to: by default those under way when it is sent;
        // an award for a question keeps the question's, and taking it back names them again.
        int lesson = kLessonAtSend;
        QDate day;
    };
    static constexpr int kLessonAtSend = std::numeric_limits<int>::min();

    // The award request alone, in its lesson (the current one unless it names one), without
    // waiting for its result.
    static void issue(BadgeApi &badges, const LessonApi &lessons, const Award &award);

    // What a roster award is sent with: the student ids and team ids joined by ",", and the
    // names the award is spoken with.
    struct Recipients
    {
        QStringList studentIds;
        QStringList names;
        QStringList teamIds;
    };
    // Who an award made from the roster goes to. Kind 0: `sids`, with their roster names when
    // `withNames` (an id missing from the roster still counts, with an empty name). Kind 2: the
    // teams' ids, and each member found in the roster with its roster name (members who have
    // left the class are skipped). Any other kind: nobody.
    static Recipients recipients(const StudentData &roster, int kind, const QList<int> &sids,
                                 const QList<Team> &teams, bool withNames);
    // The sentence the roster speaks for an award of `count` badges named `badgeWord`.
    static QString speech(const QStringList &names, int count, const QString &badgeWord);
    // The sentence of a window that awards a few chosen students: "%1获得%2枚%3" for one name,
    // else the first three names joined by "、" in "%1等同学获得%2枚%3"; "" for no name.
    static QString briefSpeech(const QStringList &names, int count, const QString &badgeWord);
    // Whether an award for `reason` is spoken at all: badge audio is on and the reason is worth
    // points.
    static bool spoken(const Settings &settings, const BadgeRes &reason);
    // The school's word for the badge, as the sentences name it.
    static QString badgeWord();
    // What such a window sends as the award's sentence: briefSpeech() with the school's word when
    // the award is spoken(), else "".
    static QString briefSentence(const Settings &settings, const BadgeRes &reason, const QStringList &names,
                                 int count);

    // Whether a row of the teacher's award history is `award`, sent when the platform's clock read
    // `sentAt`: the same badge, reason, count and students, not taken back, and made no earlier
    // than a few seconds before it was sent. Both times are the platform's: the row's stamp, and
    // the send's as the history's reply dates it (this PC's clock may be minutes off).
    static bool madeBy(const BadgeDetail &row, const Award &award, const QDateTime &sentAt);
    // The failure's text when an award's outcome is unknown (timed out, cut off, unreadable) and
    // the history could not be read.
    static QString unknownOutcomeText();

    AwardFlow(BadgeApi &badges, BadgeHistoryApi &history, const LessonApi &lessons,
              QObject *parent = nullptr);

    // Results reach the flow only while it listens (award_result is emitted for each of them).
    // Listening again while listening changes nothing; stopping drops the pending award, whose
    // result would otherwise be taken for another window's.
    void listen();
    void stopListening();
    bool listening() const { return bool(mIssueConnection); }

    // Sends the award; it is pending until its result.
    void send(const Award &award);
    bool pending() const { return mPending; }
    // No result will reach the window: the pending award is forgotten.
    void drop();

    // The award undo takes back and how many of its badges are left to take back.
    QString undoSids() const { return mUndo.studentIds; }
    int undoBadgeId() const { return mUndo.badge.id; }
    int undoCount() const { return mUndoLeft; }
    // Sends the request that takes back one badge of the last accepted award; false when none is
    // left. Each success sends the next until all are back; a failure stops with the rest left.
    bool undo();

Q_SIGNALS:
    // A result of the platform while listening. `sentence` is the award's, on Success only.
    void award_result(AwardFlow::Outcome outcome, int code, QString msg, QString sentence);
    // The answer to an undo request: `left` badges are still to take back (on a success the
    // request for the next has gone out if any are).
    void undo_result(int code, QString msg, int left);

private:
    void onIssueResult(int code, const QString &msg);
    void accept(int code, const QString &msg);
    void onHistoryResult(int code, const QString &msg, int request);
    void onUndoResult(int code, const QString &msg);
    void sendUndo();

    BadgeApi &mBadges;
    BadgeHistoryApi &mHistory;
    const LessonApi &mLessons;
    QMetaObject::Connection mIssueConnection;
    // Open while the history is asked whether a timed-out award was made.
    QMetaObject::Connection mHistoryConnection;
    // The number of the history request that checks the award, and the failure of its send.
    int mHistoryRequest = 0;
    int mUncertainCode = 0;
    QString mUncertainText;

    bool mPending = false;
    Award mAward;
    // Started at the send: how long before the history's answer the award left.
    QElapsedTimer mSent;
    Award mUndo;
    int mUndoLeft = 0;
    // Undo requests sent and not answered yet.
    int mUndoRequests = 0;
};
