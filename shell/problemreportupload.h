#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

class ClassContext;
class PcClass;
class PlatMgr;

// The problem report the teacher sends to the support server: its input checks, its file name
// and its bytes (today's log and a few lines of context), and the server's address. No screen.
class ProblemReportUpload
{
public:
    enum class Input { Ok, NoPhone, BadPhone, NoDetail };

    // What the report says about the classroom.
    struct Context
    {
        QString className;       // the configured class
        QString groupId;         // its id
        QString selectedClassId; // the class being worked with now
        int teacherId = -1;      // -1 while nobody is logged in
    };

    // The phone must be eleven characters starting with "1"; the description must hold more
    // than spaces. Both are taken trimmed.
    static Input check(const QString &phone, const QString &description);

    // "report-yyyyMMddHHmmss-<phone>.txt".
    static QString fileName(const QDateTime &when, const QString &phone);
    // The log, unchanged, then the context lines; class name and description in GBK, the ids in
    // UTF-8; no line end after the last line.
    static QByteArray content(const QByteArray &log, const Context &context, const QString &description);

    // Today's log of the data directory: its path, and its bytes (empty when it cannot be read).
    static QString logFilePath(const QDate &date);
    static QByteArray readLog(const QString &path);
    // The configured class, the current class and the logged-in teacher, as the program has them.
    static Context currentContext(const PcClass &pcClass, const ClassContext &classContext, PlatMgr &platform);

    // Where the file goes on the support server, with its account (server.ini); an invalid
    // address while no server is configured. Never log it whole: see displayAddress().
    static QUrl address(const QString &fileName);
    // The address without its account, for the log.
    static QString displayAddress(const QUrl &url);
    // text with the configured password (as it stands and percent-encoded) replaced by "***".
    static QString masked(QString text);
};
