#pragma once

#include "httptestserver.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A stand-in for the school platform on 127.0.0.1: the cloud API's paths under its three bases,
// answered from a route table with JSON fixture files, a sample school (accounts, two classes,
// a timetable; a second campus with classes of every stage, and a class list per school id),
// platform sessions kept in a cookie, and faults set per route (delays, status codes, replaced
// bodies, codes). Every request is recorded with its decoded values and cookies.
//
// Adding a route: route(base, path, handler) or routeFixture(base, path, "file.json"), with the
// file under tests/support/fixtures/platform/ listed in fakeplatform.qrc.
class FakePlatform : public QObject
{
    Q_OBJECT
public:
    // The three bases of the API: the platform base, the command-client base and the command base;
    // and the class board's base, "/edu/ad/cmd".
    enum Base { Platform, CmdClient, Cmd, Board };

    struct Request
    {
        QByteArray method;
        Base base = Platform;
        // The path below the base, "/authen.htm".
        QString path;
        // Decoded values of the query and of a form body.
        QMap<QString, QString> query;
        QMap<QString, QString> form;
        // The decoded pairs of a form body in their order, repeated names kept.
        QList<QPair<QString, QString>> formPairs;
        QMap<QString, QString> cookies;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        // The query as it came, still encoded.
        QByteArray rawQuery;

        // The query value, else the form value.
        QString value(const QString &name) const
        {
            return query.contains(name) ? query.value(name) : form.value(name);
        }
        // Every pair of the query, then of a form body, decoded, in the order sent: repeated
        // names (one "sid" per team member) all stay.
        QList<QPair<QString, QString>> pairs() const;
        // The values of one name in the order sent.
        QStringList values(const QString &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json;charset=UTF-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sends the body in pieces of this many bytes (-1: all at once), pieceDelayMs apart, so
        // that a download's progress shows its steps.
        int pieceBytes = -1;
        int pieceDelayMs = 0;

        static Reply json(const QJsonObject &object);
        // {"code": code, "msg": msg} with `extra` merged in.
        static Reply code(const QJsonValue &code, const QString &msg = QString(),
                          const QJsonObject &extra = {});
    };

    using Handler = std::function<Reply(const Request &)>;

    // The sample school's teacher, whose password the fake accepts; a second teacher authorised
    // the first to act for them.
    static const char *const kTeacher;
    static const char *const kAgentTeacher;
    static const char *const kPassword;

    explicit FakePlatform(QObject *parent = nullptr);
    ~FakePlatform() override;

    // Listens on 127.0.0.1 (a free port for 0).
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>/edu/quindo/client", what server.ini's url/base_url names.
    QString baseUrl() const;
    QString url(Base base, const QString &path) const;

    // ---- Route table ----
    // A route answers GET and POST alike. Routes that need a session answer code -2 unless the
    // request carries the cookie of a live session.
    void route(Base base, const QString &path, Handler handler, bool needsSession = false);
    void routeFixture(Base base, const QString &path, const QString &fixture, bool needsSession = false);
    // A fixture file's bytes (empty when there is none).
    static QByteArray fixture(const QString &name);
    static QJsonObject fixtureObject(const QString &name);

    // ---- Faults, per route until clearFaults() ----
    // Answer after ms milliseconds; -1 never answers.
    void setDelay(Base base, const QString &path, int ms);
    void setStatus(Base base, const QString &path, int status);
    // Replaces the body: empty, an HTML page, a cut-off JSON text...
    void setBody(Base base, const QString &path, const QByteArray &body);
    // Replaces the reply by {"code": code, "msg": msg}.
    void setCode(Base base, const QString &path, const QJsonValue &code, const QString &msg = QString());
    void setSessionInvalid(Base base, const QString &path);
    // Answers with a redirect (302) to `location`.
    void setRedirect(Base base, const QString &path, const QString &location);
    // Cuts the answer off after its whole body, as a broken connection does: the body under a
    // Content-Length 16 bytes longer, a chunked body without its closing chunk, or the body under
    // a longer Content-Length and then a reset of the connection. The body a client read is
    // complete JSON; only the transfer says it is not the whole answer.
    enum class Cut { ShortBody, ChunkedCut, ResetMidBody };
    void setCut(Base base, const QString &path, Cut cut);
    void clearFaults();

    // ---- Accounts and sessions ----
    // An account the login accepts, with the login object "obj" it answers.
    void addAccount(const QString &userName, const QString &password, const QJsonObject &loginObject);
    // Ends every session: requests that need one now get code -2.
    void expireSessions();
    // Whether the session of this id (the session cookie's value) is open. Ask about a session by
    // its id: a test shares the fake with the tests before it, whose clients may have left theirs.
    bool sessionOpen(const QString &id) const { return mSessions.contains(id); }
    // The phone app scanned `key` for `userName`: the next scan-key poll logs that teacher in.
    void scanKey(const QString &key, const QString &userName = QString::fromLatin1(kTeacher));
    // Every key counts as scanned (by the sample teacher) after this many polls; 0 never.
    void setAutoScanAfter(int polls) { mAutoScanAfter = polls; }

    // ---- Teams (fakeplatform_classdata.cpp) ----
    // Replaces a class's teams of a kind: the platform's team objects ("id", "name", "member").
    void setTeams(const QString &classId, int kind, const QJsonArray &teams);
    QJsonArray teams(const QString &classId, int kind) const;

    // ---- User data (what the platform keeps under a key: used badges, seat charts) ----
    QString userData(const QString &key) const { return mUserData.value(key); }
    void setUserData(const QString &key, const QString &data) { mUserData.insert(key, data); }

    // ---- Recorded requests ----
    QList<Request> requests() const { return mRequests; }
    QList<Request> requests(Base base, const QString &path) const;
    // The last request to the path; an empty request when there was none.
    Request last(Base base, const QString &path) const;
    int count(Base base, const QString &path) const;
    void clearRequests() { mRequests.clear(); }
    // The answer uploads ("/exam/answer.htm", "/tiku/exam/answer.htm") the platform kept, in the
    // order they came; one whose reply a status or body fault replaced is not among them.
    QList<Request> savedAnswers() const { return mSavedAnswers; }
    // The classes' records of papers list the records the answer uploads made as well, as the
    // platform's do (off by default: the fixtures' histories stay as they are).
    void listRecordsOfUploads(bool on) { mListMadeRecords = on; }

    // ---- Pets of the sample school (fakeplatform_pets.cpp) ----
    // The catalogue's pictures are small PNGs, one per pet and level ("<pet id>_<level>", "egg"
    // for the egg); the archive "/pet/zip/pets.zip" holds them all under the names the program
    // stores them by.
    static QByteArray petPicture(const QString &key);
    QByteArray petArchive() const { return mPetArchive; }
    // Serves these pictures (by key) in place of the small ones, in the archive too.
    void setPetPictures(const QHash<QString, QByteArray> &pictures);
    struct PetRecord
    {
        int adoptId = 0;
        int petId = 0;
        int level = 0;
        int costScore = 0;
        int growStatus = 0;
    };
    // The students' current pets, by sid.
    QMap<int, PetRecord> petRecords() const { return mPetRecords; }
    // The ids of the pets a student raised to the end, in the order the history reply lists them.
    void setPetHistory(int sid, const QStringList &petIds) { mPetHistory.insert(sid, petIds); }

    // ---- Exam papers (fakeplatform_exams.cpp) ----
    // The bytes of a paper's presentation file, served at "/files/courseware/<id>.pptx".
    static QByteArray examPaperFile(int coursewareId);

    // ---- Courseware of the sample teacher (fakeplatform_courseware.cpp) ----
    // The bytes of a courseware file of the sample list ("/courseware/file/<number>"), `size` long.
    static QByteArray courseWareFile(int number, int size);
    // The list as served: the document, then the 164 bytes the platform puts after it.
    QByteArray courseWareList() const;
    static QByteArray courseWareTrailer();

    // ---- Class board (fakeplatform_board.cpp) ----
    // "/orvixboard.htm" under Board answers with the two versions set here and the addresses of
    // the board files "teacher.xml" and "redflag.xml"; an empty version is sent empty. Board files
    // are served at Board "/board/<name>": the sample board is a teacher index of two detail files
    // ("t1.xml": a picture "p1.png" and a video "v1.mp4"; "t2.xml": a picture "p2.png") and an honour
    // roll of two pictures ("r1.png", "r2.png"); "{board}" in a file stands for boardUrl("").
    void setBoardVersions(const QString &teacherVersion, const QString &redflagVersion);
    // Serves (or replaces) a board file; served files are answered 404 once removed.
    void setBoardFile(const QString &name, const QByteArray &content);
    void removeBoardFile(const QString &name);
    QByteArray boardFile(const QString &name) const;
    // The address of a board file; its route path for the faults is boardPath(name).
    QString boardUrl(const QString &name) const { return url(Board, boardPath(name)); }
    static QString boardPath(const QString &name) { return QStringLiteral("/board/") + name; }

Q_SIGNALS:
    void requestReceived(const FakePlatform::Request &request);

private:
    struct Fault
    {
        std::optional<int> delayMs;
        std::optional<int> status;
        std::optional<QByteArray> body;
        std::optional<QByteArray> location;
        std::optional<Cut> cut;
    };
    struct Account
    {
        QString password;
        QJsonObject loginObject;
    };

    static QString prefix(Base base);
    static QString key(Base base, const QString &path) { return prefix(base) + path; }
    HttpTestServer::Response answer(Base base, const QString &path, const HttpTestServer::Request &raw);
    Request decode(Base base, const QString &path, const HttpTestServer::Request &raw) const;
    Fault &fault(Base base, const QString &path) { return mFaults[key(base, path)]; }
    // A new session for the account: its cookie goes out with the reply.
    Reply startSession(const QString &userName, Reply reply);
    bool hasSession(const Request &request) const;
    void addSampleSchool();
    // Classes, students' teams and seat charts, school configuration, team points.
    void addClassData();
    // Exam papers, answer uploads and the question bank (fakeplatform_exams.cpp).
    void addExamRoutes();
    // Pet settings, catalogue, pictures and the students' pets.
    void addSamplePets();
    QByteArray buildPetArchive() const;
    QByteArray servedPetPicture(const QString &key) const;
    // The courseware list and its files.
    void addSampleCourseWare();
    // A fixture's text with "{base}" replaced by the platform base URL.
    QByteArray withBase(const QByteArray &text) const;
    // Badges: list, quota, pictures, awards, used badges, counts, history (fakeplatform_badges.cpp).
    void addBadgeRoutes();
    void addSampleBoard();

    HttpTestServer mServer;
    QHash<QString, Fault> mFaults;
    QList<Request> mRequests;
    QList<Request> mSavedAnswers;
    // The records the answer uploads made, by record id, as the class's records list them (only
    // while listRecordsOfUploads() is on).
    QMap<int, QJsonObject> mMadeRecords;
    bool mListMadeRecords = false;
    QMap<QString, Account> mAccounts;
    // Session cookie value -> user name.
    QHash<QString, QString> mSessions;
    // QR keys handed out -> the user who scanned them ("" until then), and the polls so far.
    QHash<QString, QString> mKeys;
    QHash<QString, int> mKeyPolls;
    int mAutoScanAfter = 0;

    // Class data: teams per "team_<class>_<kind>", user data per key, stations per class,
    // recorded team points, and the next ids handed out.
    QMap<QString, QJsonArray> mTeams;
    QMap<QString, QString> mUserData;
    QMap<QString, int> mTerminalGroups;
    QJsonArray mTeamPoints;
    int mNextTeamId = 1001;
    int mNextTaskId = 1;

    // Pets: the current pet and the finished pets of each student, the next adoption id, and the
    // picture archive (made once: its entries carry the time they were written).
    QMap<int, PetRecord> mPetRecords;
    QMap<int, int> mGrowCompleteCount;
    QMap<int, QStringList> mPetHistory;
    int mNextAdoptId = 8100;
    QByteArray mPetArchive;
    QHash<QString, QByteArray> mPetPictures;

    // Class board: versions and files by name.
    QString mBoardTeacherVersion;
    QString mBoardRedflagVersion;
    QHash<QString, QByteArray> mBoardFiles;
};
