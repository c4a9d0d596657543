#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The team points of a group competition that have not left for the platform yet, on disk from the
// moment they are won, so that a program ended before its upload sends them after the teacher's next
// login ("uploads/teampoints/<teacher>_<class>.json", replaced whole). Points of an upload under way
// are not in the file: the platform adds every upload to the totals, so points whose send may have
// reached it are never sent again.
class TeamPointsKeeper
{
public:
    struct Points
    {
        int teacher = 0;
        QString classId;
        QString lesson;
        QString course;
        QString day;
        QString totalTime;
        // Team id and the points it won that have not left.
        QList<QPair<int, int>> teams;
        // Set before a send of the file's points begins: such a file is never sent again.
        bool sendBegun = false;
    };

    static QString folder();
    // Empty for a teacher or class that cannot name a file (no teacher, a class id that is no number).
    static QString pathOf(int teacher, const QString &classId);
    // Stores the points, or removes the file when no team has any. False, *why saying so, when the
    // file cannot be written (the earlier file stays).
    static bool keep(const Points &points, QString *why);
    static bool read(const QString &path, Points *points);
    static void remove(int teacher, const QString &classId);
    // Moves an earlier run's file of the teacher and class out of the way of a competition opening
    // now, under a name of its own that the next login still sends.
    static void setAside(int teacher, const QString &classId);
    // The files of a teacher's points.
    static QStringList filesOf(int teacher);
    // What the teacher is told when an upload's outcome is unknown: the points are not sent again,
    // so they are checked on the platform. `why` is the upload's failure.
    static QString uncertainUploadText(const QString &why);
};
