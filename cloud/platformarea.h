#pragma once

#include "cloud/platformapi.h"
#include "cloud/replycode.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <tuple>

class PlatMgr;
class QTimer;
class QReplyTimeout;

// How one request's reply departs from the shared reply steps (PlatformArea::takeReply()).
struct PlatformReplyRules
{
    // Names the request in log lines: "<name> parse json error: ...".
    QString name;
    bool checkSession = true;
    // A non-empty body that is not JSON gives (-1, "数据错误") instead of (1, "数据格式错误").
    bool unreadableIsDataError = false;
    // False: a time-out is only logged ("<name> timeout"), no result.
    bool timeoutIsResult = true;
    // True: every code comes back to the caller, which reads it itself.
    bool anyCode = false;
    // The code of an empty body (no reply at all): (1, "网络连接失败") unless a request's code 1
    // means something else.
    int emptyBodyCode = ReplyCode::Failed;
};

// A reply past the shared steps.
struct PlatformReply
{
    int code = ReplyCode::BadReply;
    QString msg;
    QJsonObject object;
    QByteArray body;
};

// What every request family of the cloud client shares: building a request's URL, sending it
// through the client's current network manager and the reply steps all families run (time-out,
// parse, code, session check). Each family (and the client itself, for the session's own
// requests) holds one behind a pointer, made in its source with the client and the family as
// owner; the family's public header names only its requests, results and data. Only the cloud
// client's own sources include this header.
//
// A request method builds its URL with url() (or a form with encodeParams()) and sends it with
// sendGet()/sendPost(), naming its owner's reply slot. The slot passes the guard to takeReply()
// with its ReplyRules and result signal (or a lambda for signals with more values) and, when that
// returns true, reads the payload from Reply::object. A reply that needs values of its request
// besides the body (the class asked for, the students) is sent with a handler that captures them
// and passes them on to the slot.
class PlatformArea
{
    // Leaves a parameter out of template argument deduction: the signal alone says the types.
    template <class T> struct NotDeduced
    {
        using type = T;
    };

public:
    // `owner` is the family whose reply slots and result signals the templates below name.
    PlatformArea(PlatMgr &client, QObject &owner) : mClient(client), mOwner(owner) {}
    PlatformArea(const PlatformArea &) = delete;
    PlatformArea &operator=(const PlatformArea &) = delete;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    PlatMgr &client() const { return mClient; }

    enum class Base { Platform, CmdClient, Cmd };
    using ReplyHandler = std::function<void(QReplyTimeout *guard)>;
    using ResultFn = std::function<void(int code, const QString &msg)>;
    using ReplyRules = PlatformReplyRules;
    using Reply = PlatformReply;

    // base + path, then the query: "?" and the percent-encoded pairs.
    QString url(Base base, const QString &path, const PlatformParams &query = {}) const;

    // Sends behind a reply guard; `handler` (may be null) runs with the guard when the reply has
    // finished.
    QReplyTimeout *sendGet(const QString &url, ReplyHandler handler);
    QReplyTimeout *sendPost(const QString &url, const QByteArray &form, ReplyHandler handler);
    // The same with a reply slot of the owner's class.
    template <class Api> QReplyTimeout *sendGet(const QString &url, void (Api::*slot)(QReplyTimeout *))
    {
        return sendGet(url, handlerOf(slot));
    }
    template <class Api>
    QReplyTimeout *sendPost(const QString &url, const QByteArray &form, void (Api::*slot)(QReplyTimeout *))
    {
        return sendPost(url, form, handlerOf(slot));
    }

    // How the transfer of a finished reply ended, settled before anything of its body is used.
    enum class Transfer {
        Whole,     // a 2xx answer whose body arrived complete
        Broken,    // no answer or part of one: a network error, a cut-off or oversized body,
                   // a redirect not followed
        HttpError, // the server answered with an error status
    };
    // Reads the guard's state after its body has been read (logs what went wrong under `name`).
    static Transfer checkTransfer(QReplyTimeout *guard, const QString &name);
    // What the user reads of an HTTP error status: the server's failure, "服务器错误(HTTP 500)".
    static QString httpErrorText(QReplyTimeout *guard);

    // The shared reply steps: time-out, parse, code, session check. True when the caller goes on
    // with `reply` (code 0, or any code with anyCode); otherwise the failure has gone out through
    // `result` (or, for an invalid session, through the session handling).
    bool takeReply(QReplyTimeout *guard, const ReplyRules &rules, const ResultFn &result, Reply *reply);
    // The same with a result signal of the owner's class; a signal with values after the code and
    // the message carries `values` on a failure (the request's number, the students asked for, -1
    // for no record).
    template <class Api, class... Values>
    bool takeReply(QReplyTimeout *guard, const ReplyRules &rules,
                   void (Api::*result)(int, QString, Values...), Reply *reply,
                   typename NotDeduced<Values>::type... values)
    {
        Api *api = ownerAs<Api>();
        const std::tuple<Values...> kept(values...);
        return takeReply(guard, rules, ResultFn([api, result, kept](int code, const QString &msg) {
                             std::apply([&](const Values &...v) { (api->*result)(code, msg, v...); }, kept);
                         }),
                         reply);
    }

    // The class this computer is configured for (settings), 0 when there is none.
    int configuredClassId() const;
    // The session check of a reply that runs it by hand (PlatMgr::checkSessionInvalid()).
    bool checkSessionInvalid(int code);

    // The client's clock (PlatMgr::setClock()) and its time of day.
    QDateTime clock() const;
    QTime now() const { return clock().time(); }
    // A timer interval of `seconds`, at least one second.
    static int intervalMs(qint64 seconds);
    // A timer of `parent`'s named for the tests that look for it.
    static QTimer *newTimer(QObject *parent, const char *name, int intervalMs);

private:
    template <class Api> Api *ownerAs() const { return static_cast<Api *>(&mOwner); }
    template <class Api> ReplyHandler handlerOf(void (Api::*slot)(QReplyTimeout *))
    {
        if (!slot)
            return ReplyHandler();
        Api *api = ownerAs<Api>();
        return [api, slot](QReplyTimeout *guard) { (api->*slot)(guard); };
    }

    PlatMgr &mClient;
    QObject &mOwner;
};
