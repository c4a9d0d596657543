#include "cloud/resultstore.h"

#include "foundation/datadir.h"
#include "foundation/datafolderlock.h"
#include "foundation/jsontext.h"
#include "foundation/storedfile.h"
#include "foundation/writetrouble.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kFileFormat = 1;

// Each route's word in the stored files and the path of its request below the platform's base.
struct RouteInfo
{
    ResultUpload::Route route;
    const char *name;
    const char *path;
};
constexpr RouteInfo kRoutes[] = {
    {ResultUpload::Paper, "paper", "/exam/answer.htm"},
    {ResultUpload::QuestionBank, "questionBank", "/tiku/exam/answer.htm"},
    {ResultUpload::QuickQuestion, "quickQuestion", "/student/answer/save.htm"},
};

const RouteInfo &infoOf(ResultUpload::Route route)
{
    for (const RouteInfo &info : kRoutes) {
        if (info.route == route)
            return info;
    }
    return kRoutes[0];
}

bool routeOf(const QString &name, ResultUpload::Route *route)
{
    for (const RouteInfo &info : kRoutes) {
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0) {
            *route = info.route;
            return true;
        }
    }
    return false;
}

// A stored number, also when it was written as text ("101"); `fallback` when it is neither.
qint64 numberOf(const QJsonValue &value, qint64 fallback = 0)
{
    if (value.isDouble()) {
        // Past what a double holds exactly (or not finite), it names no id.
        const double d = value.toDouble();
        return std::isfinite(d) && std::fabs(d) <= 9007199254740992.0 ? qint64(d) : fallback;
    }
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

QByteArray fileBytes(const QJsonArray &entries)
{
    const QJsonObject document{{QStringLiteral("format"), kFileFormat}, {QStringLiteral("entries"), entries}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace

const char *ResultStore::routeName(ResultUpload::Route route)
{
    return infoOf(route).name;
}

const char *ResultStore::routePath(ResultUpload::Route route)
{
    return infoOf(route).path;
}

QString ResultStore::fileKey(int teacher, int groupId)
{
    return QStringLiteral("%1_%2").arg(teacher).arg(groupId);
}

QJsonObject ResultStore::storedJson(const StoredEntry &stored)
{
    const ResultUpload &e = stored.entry;
    QJsonObject o{{QStringLiteral("id"), QString::number(e.id)},
                  {QStringLiteral("route"), QLatin1String(routeName(e.route))},
                  {QStringLiteral("groupId"), e.groupId},
                  {QStringLiteral("questionId"), e.questionId}};
    if (e.sentAt > 0)
        o.insert(QStringLiteral("sentAt"), QString::number(e.sentAt));
    if (e.route == ResultUpload::QuickQuestion) {
        o.insert(QStringLiteral("studentAnswerInfo"), e.answerInfo);
        o.insert(QStringLiteral("course"), e.course);
        o.insert(QStringLiteral("uploadTime"), e.uploadTime);
        o.insert(QStringLiteral("rightAnswer"), e.rightAnswer);
        o.insert(QStringLiteral("teacherId"), e.teacherSid);
        o.insert(QStringLiteral("lesson"), e.lesson);
        return o;
    }
    QJsonArray answers;
    for (const StudentAnswer &a : e.answers)
        answers.append(QJsonObject{{QStringLiteral("sid"), a.sid},
                                   {QStringLiteral("answer"), a.answer},
                                   {QStringLiteral("answerTime"), a.answerTime}});
    o.insert(QStringLiteral("answering"), stored.answeringKey);
    o.insert(QStringLiteral("examRecordId"), stored.recordId);
    if (e.lesson != ResultUpload::kLessonAtSend)
        o.insert(QStringLiteral("lesson"), e.lesson);
    o.insert(QStringLiteral("examId"), e.examId);
    o.insert(QStringLiteral("lastRecordData"), e.lastRecordData);
    o.insert(QStringLiteral("answers"), answers);
    return o;
}

QString ResultStore::folder()
{
    return DataDir::instance()->path + QStringLiteral("/uploads");
}

QString ResultStore::keptFolder()
{
    return folder() + QStringLiteral("/kept");
}

bool ResultStore::mayWrite() const
{
    return DataFolderLock::instance()->mayWrite();
}

void ResultStore::resetNotices()
{
    mToldKeptAside = false;
    mToldNotStored = false;
}

// ---- Reading and writing -----------------------------------------------------------------------

bool ResultStore::readStored(const QByteArray &bytes, int teacher, QList<StoredEntry> *entries,
                             QJsonArray *damaged)
{
    const QJsonObject document = JsonText::parse(bytes).object();
    if (numberOf(document.value(QStringLiteral("format"))) != kFileFormat ||
        !document.value(QStringLiteral("entries")).isArray())
        return false;
    for (const QJsonValue &value : document.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject o = value.toObject();
        StoredEntry s;
        ResultUpload &e = s.entry;
        e.id = numberOf(o.value(QStringLiteral("id")));
        e.groupId = int(numberOf(o.value(QStringLiteral("groupId"))));
        if (e.id <= 0 || !routeOf(o.value(QStringLiteral("route")).toString(), &e.route) || e.groupId <= 0) {
            qWarning().noquote() << QStringLiteral("result upload entry of no id, route or class: ") +
                                        QString::fromUtf8(
                                            QJsonDocument(o).toJson(QJsonDocument::Compact).left(300));
            damaged->append(value);
            continue;
        }
        e.teacher = teacher;
        e.questionId = int(numberOf(o.value(QStringLiteral("questionId"))));
        e.sentAt = qMax<qint64>(0, numberOf(o.value(QStringLiteral("sentAt"))));
        if (e.route == ResultUpload::QuickQuestion) {
            e.answerInfo = o.value(QStringLiteral("studentAnswerInfo")).toString();
            e.course = o.value(QStringLiteral("course")).toString();
            e.uploadTime = o.value(QStringLiteral("uploadTime")).toString();
            e.rightAnswer = o.value(QStringLiteral("rightAnswer")).toString();
            e.teacherSid = int(numberOf(o.value(QStringLiteral("teacherId"))));
            e.lesson = int(numberOf(o.value(QStringLiteral("lesson"))));
        } else {
            s.answeringKey = o.value(QStringLiteral("answering")).toString();
            s.recordId = int(numberOf(o.value(QStringLiteral("examRecordId")), -1));
            e.examId = int(numberOf(o.value(QStringLiteral("examId"))));
            e.lastRecordData = int(numberOf(o.value(QStringLiteral("lastRecordData"))));
            e.lesson = int(numberOf(o.value(QStringLiteral("lesson")), ResultUpload::kLessonAtSend));
            for (const QJsonValue &a : o.value(QStringLiteral("answers")).toArray()) {
                const QJsonObject ao = a.toObject();
                StudentAnswer answer;
                answer.sid = int(numberOf(ao.value(QStringLiteral("sid"))));
                answer.answer = ao.value(QStringLiteral("answer")).toString();
                answer.answerTime = int(numberOf(ao.value(QStringLiteral("answerTime"))));
                e.answers.append(answer);
            }
        }
        entries->append(s);
    }
    return true;
}

QByteArray ResultStore::storedBytes(const QList<StoredEntry> &entries)
{
    QJsonArray array;
    for (const StoredEntry &s : entries)
        array.append(storedJson(s));
    return fileBytes(array);
}

bool ResultStore::write(const QMap<QString, QList<StoredEntry>> &files)
{
    const QString dir = folder();
    QString failed;
    QString why;
    if (!files.isEmpty() && !QDir().mkpath(dir)) {
        qWarning().noquote() << QStringLiteral("result upload folder not made: ") + dir;
        failed = dir;
    }
    for (auto it = files.cbegin(); failed.isEmpty() && it != files.cend(); ++it) {
        const QByteArray bytes = storedBytes(it.value());
        // Replaced whole and only once the new bytes are on disk: a program ended mid-write, or
        // a full disk, leaves the last complete file.
        const QString path = dir + QLatin1Char('/') + it.key() + QStringLiteral(".json");
        if (!StoredFile::replace(path, bytes, &why)) {
            qWarning().noquote() << QStringLiteral("result upload not stored: ") + path;
            failed = path;
        }
    }
    // An emptied file that stays would send its taken entries again after the next login.
    QSet<QString> left;
    for (const QString &key : qAsConst(mFiles)) {
        if (files.contains(key))
            continue;
        const QString path = dir + QLatin1Char('/') + key + QStringLiteral(".json");
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            why = QString::fromLocal8Bit(std::strerror(error));
            qWarning().noquote() << QStringLiteral("result upload file not removed: ") + path +
                                        QStringLiteral(": ") + why;
            if (failed.isEmpty())
                failed = path;
            left.insert(key);
        }
    }
    mFiles = QSet<QString>(files.keyBegin(), files.keyEnd()) + left;
    if (failed.isEmpty())
        return true;
    tellNotStored(failed, why);
    return false;
}

bool ResultStore::read(int teacher, QList<StoredEntry> *entries)
{
    bool read = false;
    const QDir dir(folder());
    // The results of nobody's session: no teacher may send them.
    for (const QString &name : dir.entryList({QStringLiteral("0_*.json")}, QDir::Files, QDir::Name)) {
        qWarning().noquote() << QStringLiteral("result upload file of no teacher kept aside: ") +
                                    dir.filePath(name);
        keepFileAside(dir.filePath(name));
    }
    for (const QString &name :
         dir.entryList({QStringLiteral("%1_*.json").arg(teacher)}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << QStringLiteral("result upload file not readable: ") + file.fileName();
            tellKeptAside();
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        QJsonArray damaged;
        if (!readStored(bytes, teacher, entries, &damaged)) {
            qWarning().noquote() << QStringLiteral("result upload file of no known format kept aside: ") +
                                        file.fileName();
            keepFileAside(file.fileName());
            continue;
        }
        // Read: written anew from the line, or removed once its entries have gone.
        const QString key = name.chopped(5);
        mFiles.insert(key);
        read = true;
        if (!damaged.isEmpty()) {
            qWarning().noquote().nospace()
                << "result upload entries of no id, route or class kept aside from " << file.fileName()
                << ": " << damaged.size();
            keepAside(damaged, key);
            tellKeptAside();
        }
    }
    return read;
}

void ResultStore::keepAside(const StoredEntry &stored)
{
    keepAside(QJsonArray{storedJson(stored)}, fileKey(stored.entry.teacher, stored.entry.groupId));
    tellKeptAside();
}

// ---- Kept aside -----------------------------------------------------------------------------------

QString ResultStore::keptPath(const QString &origin) const
{
    // Saves write "<teacher>_<class>.json" beside the folder, never into it; the stamp and the
    // count keep two results kept in one second apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    const QString base = keptFolder() + QLatin1Char('/') + origin + QLatin1Char('-') + stamp;
    QString path = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("-%1.json").arg(n);
    return path;
}

void ResultStore::keepAside(const QJsonArray &entries, const QString &origin)
{
    if (!QDir().mkpath(keptFolder())) {
        qWarning().noquote() << QStringLiteral("result upload folder not made: ") + keptFolder();
        tellNotStored(keptFolder(), QString());
        return;
    }
    const QByteArray bytes = fileBytes(entries);
    const QString path = keptPath(origin);
    QString why;
    if (!StoredFile::replace(path, bytes, &why)) {
        qWarning().noquote() << QStringLiteral("result upload not kept: ") + path;
        tellNotStored(path, why);
        return;
    }
    qWarning().noquote() << QStringLiteral("result upload entries kept aside in ") + path;
    tellKeptAside();
}

void ResultStore::keepFileAside(const QString &path)
{
    const QString origin = QFileInfo(path).completeBaseName();
    const QString target = keptPath(origin);
    const bool made = QDir().mkpath(keptFolder());
    if (!made || ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = made ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
        qWarning().noquote() << QStringLiteral("result upload file not moved aside: ") + path;
        tellNotStored(path, why);
        return;
    }
    qWarning().noquote() << QStringLiteral("result upload file kept aside as ") + target;
    tellKeptAside();
}

void ResultStore::tellKeptAside()
{
    if (mToldKeptAside)
        return;
    mToldKeptAside = true;
    const QString text =
        QStringLiteral("有答题结果缺少教师或班级，或已损坏，无法上传。\n已另存到：%1").arg(keptFolder());
    Q_EMIT notice(QStringLiteral("警告"), text, true);
}

void ResultStore::tellNotStored(const QString &what, const QString &why)
{
    if (mToldNotStored)
        return;
    mToldNotStored = true;
    // A data folder that refuses every file is told of once for the whole program, with the
    // disk's own reason; the line's own notice is for a file alone.
    const QString cause = WriteTrouble::causeIn(folder());
    if (!cause.isEmpty() && WriteTrouble::inDataFolder(folder())) {
        WriteTrouble::tellDataFolder(cause);
        return;
    }
    if (!DataFolderLock::instance()->mayWrite())
        return;
    const QString text =
        QStringLiteral("答题结果无法保存到本机（%1%2），请检查数据存储路径；保存之前不会上传，"
                       "程序退出时仍未保存的结果将丢失")
            .arg(what, why.isEmpty() ? QString() : QStringLiteral("：") + why);
    Q_EMIT notice(QStringLiteral("警告"), text, true);
}
