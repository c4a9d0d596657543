#include "remote/msgserver.h"

#include "common/webaddress.h"
#include "courseware/fileoperator.h"
#include "courseware/openedcopies.h"
#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/settings.h"
#include "platform/httpacceptor.h"
#include "platform/syntheticinput.h"
#include "remote/fileoperatorfactory.h"
#include "remote/httprouter.h"
#include "shell/opengate.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace {

using PhoneParams = QMap<QString, QString>;

// The phone sends a "/" inside a value as "%2F" escaped once more; the kit's decoding leaves the
// "%2F", and the routes turn it back.
const QLatin1String kEscapedSlash("%2F");

// Log lines of several values: each value as it stands, one blank between them. Built by joining
// rather than by arg(), so a "%1" inside a phone's text stays as it is.
QString msgLogLine(const QString &head, const QStringList &values)
{
    QStringList cut;
    for (const QString &value : values)
        cut << HttpRouter::logText(value);
    return head + cut.join(QLatin1Char(' '));
}

QString msgBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The question-bank routes imitate the school platform's question bank with fixed data: a phone
// that asks for textbooks or units gets this one textbook and its first unit. Written out rather
// than built from a JSON object, which would sort the members.
const char kTextbookListJson[] =
    "{\"code\":0,\"exception\":\"\",\"id\":0,\"msg\":\"\",\"obj\":[{\"id\":5122,"
    "\"textbookName\":\"语文三年级下册部编版(ZYK)\",\"tikuTextbookVerId\":21,\"subjectId\":1,\"levelId\":3,"
    "\"createTime\":\"2021-02-25 10:13:26\",\"modifyTime\":\"2021-04-27 13:40:06\",\"opUserId\":1,"
    "\"remark\":\"1,108070,134202\",\"fetchTime\":\"1619501196159\",\"categorieId\":100987,\"bankId\":24,"
    "\"isUse\":1}],\"obj1\":null}";

const char kUnitTreeJson[] =
    "{\"msg\":\"成功\",\"code\":0,\"datas\":[{\"id\":42200,\"text\":\"第一单元\",\"state\":\"closed\","
    "\"children\":[{\"id\":42201,\"text\":\"1 古诗三首\"},{\"id\":46154,\"text\":\"2 燕子\"},"
    "{\"id\":42512,\"text\":\"3 荷花\"},{\"id\":47259,\"text\":\"4*昆虫备忘录\"},"
    "{\"id\":51324,\"text\":\"口语交际：春游去哪儿玩\"},{\"id\":51919,\"text\":\"习作：我的植物朋友\"},"
    "{\"id\":46875,\"text\":\"语文园地\"}]}]}";

} // namespace

MsgServer::MsgServer(OpenGate &gate, QObject *parent)
    : QObject(parent), mGate(gate), mFirstPort(HttpRouter::kFirstPort), mLastPort(HttpRouter::kLastPort)
{
    connect(this, &MsgServer::start_signal, this, &MsgServer::start);
}

MsgServer::~MsgServer()
{
    // The router's handlers emit on this object: they finish before it goes.
    mRouter.reset();
}

void MsgServer::setListenAddress(const QHostAddress &address)
{
    mListenAddress = address;
}

void MsgServer::setPortRange(quint16 first, quint16 last)
{
    mFirstPort = first;
    mLastPort = last;
}

QString MsgServer::textValue(const PhoneParams &params, const QString &name)
{
    QString value = params.value(name);
    value.replace(kEscapedSlash, QStringLiteral("/"));
    return value;
}

int MsgServer::intValue(const PhoneParams &params, const QString &name)
{
    return textValue(params, name).toInt();
}

QString MsgServer::dataPath(const QString &root, const QString &value, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    if (value.isEmpty())
        return root;
    if (value.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return refuse(QStringLiteral("a \"..\" segment"));
    // Nothing is inserted between the folder and the value: without its "/" the value would name
    // a sibling of the data directory.
    if (!value.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("no leading \"/\""));
    int skip = 0;
    while (skip < value.size() && value.at(skip) == QLatin1Char('/'))
        ++skip;
    const QString name = value.mid(skip);
    if (!name.isEmpty()) {
        QString reason;
        if (pathInsideFolder(root, name, &reason).isEmpty())
            return refuse(reason);
    }
    return root + value;
}

QByteArray MsgServer::textbookListJson()
{
    return QByteArray(kTextbookListJson);
}

QByteArray MsgServer::unitTreeJson()
{
    return QByteArray(kUnitTreeJson);
}

QString MsgServer::fileSizeReply(qint64 size)
{
    return QStringLiteral("{ \"size\":") + QString::number(size) + QStringLiteral(" }");
}

void MsgServer::start()
{
    if (mRouter) {
        qWarning() << "phone command server: already started";
        return;
    }
    const QString root = DataDir::instance()->path;
    qInfo().noquote() << QStringLiteral("phone command server data dir: ") + root;
    mRouter = std::make_unique<HttpRouter>(root);
    mRouter->setListenAddress(mListenAddress);
    mRouter->setUploadsRemovedHandler([this](const QStringList &names) { Q_EMIT uploads_removed(names); });
    addRoutes();
    mRouter->setCommandGate(
        [this](const QString &path, QString &reply, int &status) { return commandMayRun(path, reply, status); });
    mBoundPort =
        mRouter->listenOnFirstFreePort(mFirstPort, mLastPort, [this](int port) { Q_EMIT server_port(port); });
}

bool MsgServer::commandMayRun(const QString &path, QString &reply, int &status)
{
    // What only closes, ends, steers or asks about what is already open, or keeps the phone
    // connected, opens nothing: it goes on after the installation was replaced.
    static const QSet<QString> opensNothing{
        QStringLiteral("/heartbeat"),
        QStringLiteral("/stop"),
        QStringLiteral("/fileSize"),
        QStringLiteral("/mouse"),
        QStringLiteral("/close"),
        QStringLiteral("/scroll"),
        QStringLiteral("/zoom"),
        QStringLiteral("/close_all"),
        QStringLiteral("/close_result_list"),
        QStringLiteral("/IQA_exit"),
        QStringLiteral("/leave_test"),
        QStringLiteral("/group_exit"),
        QStringLiteral("/hide_group_info"),
        QStringLiteral("/exit_interactive"),
        QStringLiteral("/examination_end"),
        QStringLiteral("/test_report"),
        QStringLiteral("/change_volume"),
    };
    if (opensNothing.contains(path) ||
        mGate.installationStillOwn(QStringLiteral("phone ") + path))
        return true;
    reply = OpenGate::restartText();
    status = 503;
    return false;
}

bool MsgServer::roomForCopyOf(const QString &path, QString *why)
{
    using Kind = FileOperatorFactory::Kind;
    if (isWebAddress(path) || !QFileInfo(path).isFile())
        return true;
    // The kinds that show a private copy of the file.
    const Kind kind = FileOperatorFactory::kindFor(path);
    if (kind != Kind::Shell && kind != Kind::Document && kind != Kind::Presentation && kind != Kind::Media)
        return true;
    return OpenedCopies::admits(path, FileOperator::copiesFolder(), why);
}

void MsgServer::discoveryAnswered(const QString &address)
{
    if (mRouter)
        mRouter->offerPeerInUse(HttpAcceptor::addressText(QHostAddress(address)));
}

QString MsgServer::filePath(const QString &route, const PhoneParams &params, bool examFolder) const
{
    const QString value = textValue(params, QStringLiteral("filename"));
    QString why;
    const QString path = peerFile(mRouter->root(), value, examFolder, &why);
    if (path.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("%1: filename \"%2\" refused (%3)").arg(route, HttpRouter::logText(value), why);
        HttpRouter::setReplyStatus(404);
    }
    return path;
}

QString MsgServer::peerFile(const QString &root, const QString &value, bool examFolder, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    QString reason;
    if (dataPath(root, value, &reason).isEmpty())
        return refuse(reason);
    // The value's folder and name, its leading "/"s as one.
    int skip = 0;
    while (skip < value.size() && value.at(skip) == QLatin1Char('/'))
        ++skip;
    const QString relative = QLatin1Char('/') + value.mid(skip);
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    const QString folder = QDir::cleanPath(relative.left(slash));
    const QString name = relative.mid(slash + 1);
    const bool inExam =
        examFolder && (folder == QLatin1String("/exam") || folder.startsWith(QLatin1String("/exam/")));
    if (name.isEmpty() || (!HttpRouter::isUploadFolder(folder) && !inExam))
        return refuse(QStringLiteral("not a file of the upload folders"));
    // No link leads out of the folder: neither the file nor a folder on the way.
    const QString path = pathInsideFolder(root + folder, name, &reason);
    if (path.isEmpty())
        return refuse(reason);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(root + folder).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && canonicalFolder != canonicalRoot + folder)
        return refuse(QStringLiteral("its folder is a link"));
    return path;
}

void MsgServer::addRoutes()
{
    addFileRoutes();
    addQuestionRoutes();
    addGroupRoutes();
    addOtherRoutes();
}

// The upload folders, the connection's own routes, the pointer and the file commands.
void MsgServer::addFileRoutes()
{
    HttpRouter &router = *mRouter;
    // A multipart body is stored by the router; a form names a student list the hub reads. Its
    // value goes on as the phone sent it: the hub checks it against the data directory.
    router.addPostRoute(QStringLiteral("/Info/students"),
                        [this](const QString &, QString &, PhoneParams &params) {
                            Q_EMIT students_info(params.value(QStringLiteral("filename")));
                        });
    const QStringList uploadFolders{
        QStringLiteral("/files"),       QStringLiteral("/files/word"), QStringLiteral("/files/pdf"),
        QStringLiteral("/files/ppt"),   QStringLiteral("/files/pic"),  QStringLiteral("/files/audio"),
        QStringLiteral("/files/video"), QStringLiteral("/files/txt"),  QStringLiteral("/files/other"),
    };
    // The router stores their uploads; a form body changes nothing.
    for (const QString &folder : uploadFolders)
        router.addPostRoute(folder, [](const QString &, QString &, PhoneParams &) {});

    router.addGetRoute(QStringLiteral("/stop"), [](const QString &, QString &, PhoneParams &) {
        // The phone's stop leaves the server serving: the next lesson's phone finds it again.
        qInfo() << "recv stop";
    });
    // The phone asks this every few seconds: it only hands its parameter on, so it is answered
    // on the server's network thread. Repeats in a burst are not handed on (each would wake the
    // receiver's thread for nothing new).
    // Its sender is the phone in use from its first beat while no other phone is heard.
    router.setGreetingRoute(QStringLiteral("/heartbeat"));
    router.addQuickGetRoute(QStringLiteral("/heartbeat"),
                            [this](const QString &, QString &, PhoneParams &params) {
                                const QString type = textValue(params, QStringLiteral("type"));
                                if (mHeartbeats.pass(type))
                                    Q_EMIT heartbeat(type);
                            });
    router.addGetRoute(QStringLiteral("/install"), [this](const QString &, QString &reply, PhoneParams &params) {
        const QString name = textValue(params, QStringLiteral("name"));
        const QString groupId = textValue(params, QStringLiteral("groupId"));
        qInfo().noquote() << QStringLiteral("install name: ") + HttpRouter::logText(name) +
                                 QStringLiteral(" groupId: ") + HttpRouter::logText(groupId);
        // A class whose id is no whole number above 0 would be used until the next start and then
        // read back as no class: it is refused at once, and the phone hears it.
        if (!Settings::isClassId(groupId)) {
            qWarning().noquote() << QStringLiteral("/install refused: \"%1\" is no class id")
                                        .arg(HttpRouter::logText(groupId));
            HttpRouter::setReplyStatus(400);
            reply = QStringLiteral("no class id");
            return;
        }
        Q_EMIT install(name, groupId);
    });
    router.addGetRoute(QStringLiteral("/mouse"),
                       [this](const QString &, QString &, PhoneParams &params) { mouseRoute(params); });
    router.addGetRoute(QStringLiteral("/fileSize"),
                       [this](const QString &, QString &reply, PhoneParams &params) {
                           // Only what the phone can upload is measured: the size of any other
                           // file of the data directory is none of a peer's business (404, size 0).
                           const QString path = filePath(QStringLiteral("/fileSize"), params);
                           qint64 size = 0;
                           if (!path.isEmpty()) {
                               const QFileInfo info(path);
                               if (info.exists() && info.isFile())
                                   size = info.size();
                               qInfo().noquote() << HttpRouter::logText(path);
                           }
                           qInfo().noquote() << QStringLiteral("size: ") + QString::number(size);
                           reply = fileSizeReply(size);
                       });
    router.addGetRoute(QStringLiteral("/play"), [this](const QString &, QString &reply, PhoneParams &params) {
        const QString path = filePath(QStringLiteral("/play"), params);
        if (path.isEmpty()) {
            reply = QStringLiteral("no such file");
            return;
        }
        const QString type = textValue(params, QStringLiteral("type"));
        // A file that is not there (removed, or never uploaded) is not shown: the phone hears
        // the failure instead of a success for nothing.
        if (type == QLatin1String("play") && !isWebAddress(path) && !QFileInfo(path).isFile()) {
            qWarning().noquote() << QStringLiteral("/play %1: no such file").arg(HttpRouter::logText(path));
            HttpRouter::setReplyStatus(404);
            reply = QStringLiteral("no such file");
            return;
        }
        // A file shown from a private copy that the disk or the budget has no room for is not
        // shown: the phone hears it at once (the teacher from the executor, which tries).
        QString why;
        if (type == QLatin1String("play") && !roomForCopyOf(path, &why)) {
            qWarning().noquote()
                << QStringLiteral("/play %1: no room for its copy: %2").arg(HttpRouter::logText(path), why);
            HttpRouter::setReplyStatus(507);
            reply = QStringLiteral("no room for a copy of the file: ") + why;
        }
        Q_EMIT play(path, type);
    });
    router.addGetRoute(QStringLiteral("/close"), [this](const QString &, QString &reply, PhoneParams &params) {
        const QString path = filePath(QStringLiteral("/close"), params);
        if (path.isEmpty())
            reply = QStringLiteral("no such file");
        else
            Q_EMIT close(path);
    });
    router.addGetRoute(QStringLiteral("/scroll"), [this](const QString &, QString &reply, PhoneParams &params) {
        const QString path = filePath(QStringLiteral("/scroll"), params);
        if (path.isEmpty())
            reply = QStringLiteral("no such file");
        else
            Q_EMIT scroll(path, textValue(params, QStringLiteral("type")));
    });
    router.addGetRoute(QStringLiteral("/zoom"), [this](const QString &, QString &reply, PhoneParams &params) {
        const QString path = filePath(QStringLiteral("/zoom"), params);
        if (path.isEmpty())
            reply = QStringLiteral("no such file");
        else
            Q_EMIT zoom(path, textValue(params, QStringLiteral("type")));
    });
}

// Quick questions and their results.
void MsgServer::addQuestionRoutes()
{
    HttpRouter &router = *mRouter;
    router.addGetRoute(
        QStringLiteral("/test_start"), [this](const QString &, QString &, PhoneParams &params) {
            const QString type = textValue(params, QStringLiteral("type"));
            qInfo().noquote() << QStringLiteral("/test_start type: ") + HttpRouter::logText(type);
            Q_EMIT test_start(type);
        });
    router.addGetRoute(
        QStringLiteral("/test_report"), [this](const QString &, QString &, PhoneParams &params) {
            const int respondents = intValue(params, QStringLiteral("respondents"));
            qInfo().noquote() << QStringLiteral("/test_report respondents: ") + QString::number(respondents);
            Q_EMIT test_report(respondents, 1);
        });
    router.addGetRoute(QStringLiteral("/IQA_exit"), [this](const QString &, QString &, PhoneParams &) {
        qInfo() << "/IQA_exit";
        Q_EMIT IQA_exit();
    });
    router.addGetRoute(QStringLiteral("/leave_test"), [this](const QString &, QString &, PhoneParams &) {
        qInfo() << "/leave_test";
        Q_EMIT leave_test();
    });
    router.addPostRoute(
        QStringLiteral("/iqa_result"), [this](const QString &, QString &, PhoneParams &params) {
            const QString uploadTime = textValue(params, QStringLiteral("uploadTime"));
            const QString rightAnswer = textValue(params, QStringLiteral("rightAnswer"));
            const QString studentAnswerInfo = textValue(params, QStringLiteral("studentAnswerInfo"));
            const QString questionType = textValue(params, QStringLiteral("question_type"));
            const QString showType = textValue(params, QStringLiteral("show_type"));
            const QString showList = textValue(params, QStringLiteral("show_list"));
            qInfo().noquote() << msgLogLine(QStringLiteral("/iqa_result: "),
                                            {uploadTime, rightAnswer, questionType, showType, showList}) +
                                     QLatin1Char('\n') + HttpRouter::logText(studentAnswerInfo);
            Q_EMIT iqa_result(uploadTime, rightAnswer, studentAnswerInfo, questionType, showType, showList);
        });
    router.addGetRoute(
        QStringLiteral("/show_result_view"), [this](const QString &, QString &, PhoneParams &params) {
            const QString result = textValue(params, QStringLiteral("result"));
            qInfo().noquote() << QStringLiteral("/show_result_view : ") + HttpRouter::logText(result);
            Q_EMIT show_result_view(result);
        });
    router.addGetRoute(
        QStringLiteral("/show_result_list"), [this](const QString &, QString &, PhoneParams &params) {
            const QString result = textValue(params, QStringLiteral("result"));
            qInfo().noquote() << QStringLiteral("/show_result_list : ") + HttpRouter::logText(result);
            Q_EMIT show_result_list(result);
        });
    router.addGetRoute(QStringLiteral("/close_result_list"),
                       [this](const QString &, QString &, PhoneParams &) {
                           qInfo() << "/close_result_list";
                           Q_EMIT close_result_list();
                       });
}

// Team scores and badges.
void MsgServer::addGroupRoutes()
{
    HttpRouter &router = *mRouter;
    router.addPostRoute(
        QStringLiteral("/group_info"), [this](const QString &, QString &, PhoneParams &params) {
            const QString teamInfos = textValue(params, QStringLiteral("teamInfos"));
            QString type = textValue(params, QStringLiteral("type"));
            if (type.isEmpty())
                type = QStringLiteral("manual");
            qInfo().noquote() << QStringLiteral("/group_info type: ") + HttpRouter::logText(type) +
                                     QLatin1Char('\n') + HttpRouter::logText(teamInfos);
            Q_EMIT group_info(teamInfos, type);
        });
    router.addPostRoute(
        QStringLiteral("/group_result"), [this](const QString &, QString &, PhoneParams &params) {
            const int teamId = intValue(params, QStringLiteral("teamId"));
            const int rank = intValue(params, QStringLiteral("rank"));
            const int currentScore = intValue(params, QStringLiteral("currentScore"));
            const int totalScore = intValue(params, QStringLiteral("totalScore"));
            const bool hasCompleted = intValue(params, QStringLiteral("hasCompleted")) != 0;
            const QString type = textValue(params, QStringLiteral("type"));
            qInfo().noquote() << msgLogLine(
                QStringLiteral("/group_result "),
                {QString::number(teamId), QString::number(totalScore), msgBoolText(hasCompleted), type});
            Q_EMIT group_result(teamId, rank, totalScore, currentScore, hasCompleted, type);
        });
    router.addGetRoute(QStringLiteral("/group_exit"), [this](const QString &, QString &, PhoneParams &) {
        qInfo() << "/group_exit";
        Q_EMIT group_exit();
    });
    router.addGetRoute(QStringLiteral("/hide_group_info"), [this](const QString &, QString &, PhoneParams &) {
        qInfo() << "/hide_group_info";
        Q_EMIT hide_group_info();
    });
    router.addGetRoute(
        QStringLiteral("/set_all_visible"), [this](const QString &, QString &, PhoneParams &params) {
            const QString visible = textValue(params, QStringLiteral("visible"));
            qInfo().noquote() << QStringLiteral("/set_all_visible : ") + HttpRouter::logText(visible);
            Q_EMIT set_all_visible(visible == QLatin1String("true"));
        });
    router.addPostRoute(
        QStringLiteral("/badge/issue.htm"), [this](const QString &, QString &, PhoneParams &params) {
            QStringList values;
            for (const char *name :
                 {"badgeId", "bonuspoint", "count", "origin", "remark", "resId", "studentIds", "title"})
                values << textValue(params, QLatin1String(name));
            qInfo().noquote() << msgLogLine(QStringLiteral("/badge/issue.htm "), values);
            Q_EMIT badge_issue(values.at(0), values.at(1), values.at(2), values.at(3), values.at(4),
                               values.at(5), values.at(6), values.at(7));
        });
}

// Exam papers, speech, the session and the question bank.
void MsgServer::addOtherRoutes()
{
    HttpRouter &router = *mRouter;
    router.addGetRoute(
        QStringLiteral("/examination"), [this](const QString &, QString &reply, PhoneParams &params) {
            const QString filename = textValue(params, QStringLiteral("filename"));
            const int questionId = intValue(params, QStringLiteral("question_id"));
            const QString questionType = textValue(params, QStringLiteral("question_type"));
            const int time = intValue(params, QStringLiteral("time"));
            const int resourseType = intValue(params, QStringLiteral("resourseType"));
            // A web paper goes on as its address; anything else is a file of the data directory.
            const QString path =
                isWebAddress(filename) ? filename : filePath(QStringLiteral("/examination"), params, true);
            qInfo().noquote() << msgLogLine(QStringLiteral("/examination: "),
                                            {filename, QString::number(questionId), questionType,
                                             QString::number(time), QString::number(resourseType)});
            if (path.isEmpty())
                reply = QStringLiteral("no such file");
            else
                Q_EMIT examination(path, questionId, questionType, time);
        });
    router.addGetRoute(QStringLiteral("/examination_end"),
                       [this](const QString &, QString &, PhoneParams &params) {
                           qInfo() << "/examination_end";
                           Q_EMIT examination_end(textValue(params, QStringLiteral("type")));
                       });
    router.addGetRoute(QStringLiteral("/playtext"), [this](const QString &, QString &, PhoneParams &params) {
        const QString content = textValue(params, QStringLiteral("content"));
        qInfo().noquote() << QStringLiteral("/playtext: ") + HttpRouter::logText(content);
        Q_EMIT playtext(content);
    });
    router.addGetRoute(QStringLiteral("/exit_interactive"),
                       [this](const QString &, QString &, PhoneParams &) {
                           qInfo() << "/exit_interactive";
                           Q_EMIT exit_interactive();
                       });
    router.addGetRoute(QStringLiteral("/close_all"), [this](const QString &, QString &, PhoneParams &) {
        qInfo() << "/close_all";
        Q_EMIT close_all();
    });
    router.addGetRoute(QStringLiteral("/change_volume"),
                       [this](const QString &, QString &, PhoneParams &params) {
                           Q_EMIT change_volume(textValue(params, QStringLiteral("type")));
                       });
    router.addGetRoute(
        QStringLiteral("/set_fullscreen_mode"), [this](const QString &, QString &, PhoneParams &params) {
            const QString action = textValue(params, QStringLiteral("action"));
            qInfo().noquote() << QStringLiteral("/set_fullscreen_mode : ") + HttpRouter::logText(action);
            Q_EMIT set_fullscreen_mode(action == QLatin1String("enter"));
        });
    // Nothing of the login reaches the log: the router leaves its body out too.
    router.addPostRoute(QStringLiteral("/user_login"),
                        [this](const QString &, QString &, PhoneParams &params) {
                            Q_EMIT user_login(textValue(params, QStringLiteral("userName")),
                                              textValue(params, QStringLiteral("userPasswd")));
                        });
    router.addGetRoute(
        QStringLiteral("/exam_from_ppt"), [this](const QString &, QString &, PhoneParams &params) {
            const QString key = textValue(params, QStringLiteral("key"));
            qInfo().noquote() << QStringLiteral("/exam_from_ppt : ") + HttpRouter::logText(key);
            Q_EMIT exam_from_ppt(key);
        });
    router.addGetRoute(
        QStringLiteral("/show_exam_button"), [this](const QString &, QString &, PhoneParams &params) {
            const QString needShow = textValue(params, QStringLiteral("need_show"));
            qInfo().noquote() << QStringLiteral("/show_exam_button : ") + HttpRouter::logText(needShow);
            Q_EMIT show_exam_button(needShow.toLower() == QLatin1String("true"));
        });
    router.addPostRoute(QStringLiteral("/ad/quindo/query/school/tiku/exam/gettextbooks.htm"),
                        [](const QString &, QString &reply, PhoneParams &) {
                            qInfo() << "gettextbooks.htm";
                            reply = QString::fromUtf8(textbookListJson());
                        });
    router.addPostRoute(QStringLiteral("/ad/quindo/query/school/tiku/exam/autoexamunittreedatas.htm"),
                        [](const QString &, QString &reply, PhoneParams &) {
                            qInfo() << "autoexamunittreedatas.htm";
                            reply = QString::fromUtf8(unitTreeJson());
                        });
}

// Moves and clicks act here, on the handler's thread, without waiting for the GUI thread; the
// wheel goes to the executor, which knows what is open.
void MsgServer::mouseRoute(const PhoneParams &params)
{
    const QString type = textValue(params, QStringLiteral("type"));
    if (type == QLatin1String("move")) {
        SyntheticInput::movePointerBy(intValue(params, QStringLiteral("x")),
                                      intValue(params, QStringLiteral("y")));
    } else if (type == QLatin1String("active")) {
        const QString button = textValue(params, QStringLiteral("button"));
        if (button == QLatin1String("left"))
            SyntheticInput::click(SyntheticInput::Button::Left);
        else if (button == QLatin1String("right"))
            SyntheticInput::click(SyntheticInput::Button::Right);
    } else if (type == QLatin1String("scroll")) {
        Q_EMIT mouse_scroll(0, intValue(params, QStringLiteral("y")));
    }
}
