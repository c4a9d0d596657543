#pragma once

#include "remote/burstfilter.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class HttpRouter;
class OpenGate;

// The command server of the teacher's phone app: the phone protocol's routes on the route server.
// Each route reads its parameters and emits one signal, moves or clicks the pointer itself, or
// writes a reply; what a command does is up to the receivers that the hub connects. Signals are
// emitted on the route server's handler threads and reach their receivers as queued calls.
//
// The hub creates the one server, moves it to a thread of its own, connects its signals and emits
// start_signal(), so that start() and the router's listen run on that thread.
class MsgServer : public QObject
{
    Q_OBJECT
public:
    // Commands that would open something ask `gate` first.
    explicit MsgServer(OpenGate &gate, QObject *parent = nullptr);
    // Waits for the handlers that run: none emits on a server that is gone.
    ~MsgServer() override;

    // The address listened on: every local address unless set. Tests listen on loopback.
    void setListenAddress(const QHostAddress &address);
    // The ports tried in turn, 8792 to 9000 unless set.
    void setPortRange(quint16 first, quint16 last);
    // The port bound by start(), 0 when none was free or before the start. Read it on the server's
    // thread, or after its "bind port" log line.
    quint16 boundPort() const { return mBoundPort.load(); }
    // The router the phone's routes are on, once started (the request readers are driven through
    // it without a connection).
    HttpRouter *router() const { return mRouter.get(); }

    // A heartbeat of the same type as one emitted less than this ago is answered but not emitted
    // again: the phone beats every few seconds, and a flood of beats costs the receivers nothing.
    static constexpr qint64 kHeartbeatRepeatMs = 100;

    // A parameter's value as the routes read it: empty when missing, each "%2F" made "/".
    static QString textValue(const QMap<QString, QString> &params, const QString &name);
    // A decimal integer; text that is no number reads as 0.
    static int intValue(const QMap<QString, QString> &params, const QString &name);
    // Where a filename value points: the data directory followed directly by the value, so the
    // value begins with "/"; the data directory itself for an empty value. Empty, with the reason
    // in *why, for a value that would leave the data directory: a ".." segment, no leading "/", a
    // link out of it.
    static QString dataPath(const QString &root, const QString &value, QString *why = nullptr);
    // What a peer may name: the file a filename value points to (dataPath) when it lies in one
    // of the phone's upload folders (HttpRouter::isUploadFolder) or, with `examFolder`, in the
    // exam folder that every peer may read, and leaves it through no link; empty, with the reason
    // in *why, for anything else (the program's own settings, logs, ledgers, station
    // configuration). Every route that names a file asks this, and so does the hub for the
    // student list a phone names.
    static QString peerFile(const QString &root, const QString &value, bool examFolder, QString *why = nullptr);
    // The replies of the question-bank routes: fixed JSON, members in the order the phone reads.
    static QByteArray textbookListJson();
    static QByteArray unitTreeJson();
    // The file-size route's reply, "{ \"size\":<bytes> }".
    static QString fileSizeReply(qint64 size);

Q_SIGNALS:
    void start_signal();
    void server_port(int port);
    // Declared for the executor's slots; the mouse route moves and clicks the pointer itself.
    void mouse_move(int x, int y);
    void mouse_scroll(int x, int y);
    void mouse_active(QString button);
    void play(QString filename, QString type);
    void close(QString filename);
    void scroll(QString filename, QString type);
    void zoom(QString filename, QString type);
    void test_start(QString type);
    void test_report(int respondents, int no);
    void show_result_view(QString type);
    void show_result_list(QString result);
    void close_result_list();
    void IQA_exit();
    void leave_test();
    void iqa_result(QString uploadTime, QString rightAnswer, QString studentAnswerInfo, QString question_type,
                    QString show_type, QString show_list);
    void group_info(QString teamInfos, QString type);
    void group_result(int teamId, int rank, int totalScore, int currentScore, bool hasCompleted,
                      QString type);
    void group_exit();
    void hide_group_info();
    void set_all_visible(bool visible);
    void heartbeat(QString type);
    void install(QString name, QString groupId);
    void students_info(QString data);
    void badge_issue(QString badgeId, QString bonuspoint, QString count, QString origin, QString remark,
                     QString resId, QString studentIds, QString title);
    void examination(QString filename, int question_id, QString question_type, int time);
    void examination_end(QString type);
    void playtext(QString content);
    void exit_interactive();
    void close_all();
    void change_volume(QString type);
    void set_fullscreen_mode(bool is_fullscreen);
    void user_login(QString userName, QString userPasswd);
    // Nothing receives these two.
    void exam_from_ppt(QString key);
    void show_exam_button(bool need_show);
    // Not of the phone protocol: the upload quota removed these earlier uploads (file names) to
    // make room for a new one.
    void uploads_removed(QStringList names);

public Q_SLOTS:
    // Creates the router on the data directory, registers the routes and binds the first free
    // port of the range, announcing each port before its try.
    void start();

public:
    // The discovery answered a search from `address`: a phone that has only searched so far is
    // served as the phone in use while no other phone is heard. On the server's thread.
    void discoveryAnswered(const QString &address);

private:
    void addRoutes();
    void addFileRoutes();
    void addQuestionRoutes();
    void addGroupRoutes();
    void addOtherRoutes();
    // The filename of a route that names a file, by peerFile; empty when the value is refused,
    // which is logged and answered 404.
    QString filePath(const QString &route, const QMap<QString, QString> &params, bool examFolder = false) const;
    // Whether the file's kind is shown from no private copy, or there is room for one now.
    static bool roomForCopyOf(const QString &path, QString *why);
    // The command gate of the router: a command that would open something while the installation
    // is no longer the program's own is answered that a restart is needed.
    bool commandMayRun(const QString &path, QString &reply, int &status);
    void mouseRoute(const QMap<QString, QString> &params);

    OpenGate &mGate;
    std::unique_ptr<HttpRouter> mRouter;
    QHostAddress mListenAddress{QHostAddress::Any};
    quint16 mFirstPort;
    quint16 mLastPort;
    std::atomic<quint16> mBoundPort{0};
    BurstFilter mHeartbeats{kHeartbeatRepeatMs};
};
