#include "activities/teampointskeeper.h"

#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/storedfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString TeamPointsKeeper::folder()
{
    return DataDir::instance()->path + QStringLiteral("/uploads/teampoints");
}

QString TeamPointsKeeper::pathOf(int teacher, const QString &classId)
{
    bool number = false;
    const int id = classId.toInt(&number);
    if (teacher <= 0 || !number || id <= 0)
        return QString();
    return folder() + QStringLiteral("/%1_%2.json").arg(teacher).arg(id);
}

bool TeamPointsKeeper::keep(const Points &points, QString *why)
{
    const QString path = pathOf(points.teacher, points.classId);
    if (path.isEmpty()) {
        *why = QStringLiteral("没有教师或班级");
        return false;
    }
    if (points.teams.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    QJsonArray teams;
    for (const auto &team : points.teams)
        teams.append(
            QJsonObject{{QStringLiteral("teamId"), team.first}, {QStringLiteral("score"), team.second}});
    const QJsonObject o{{QStringLiteral("teacher"), points.teacher},
                        {QStringLiteral("classId"), points.classId},
                        {QStringLiteral("lesson"), points.lesson},
                        {QStringLiteral("course"), points.course},
                        {QStringLiteral("day"), points.day},
                        {QStringLiteral("totalTime"), points.totalTime},
                        {QStringLiteral("teams"), teams},
                        {QStringLiteral("sendBegun"), points.sendBegun}};
    QDir().mkpath(folder());
    return StoredFile::replace(path, QJsonDocument(o).toJson(QJsonDocument::Compact), why);
}

bool TeamPointsKeeper::read(const QString &path, Points *points)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    QJsonParseError error;
    // A stored file may be cut or damaged: only well-formed text reaches the parser.
    const QJsonObject o = JsonText::parse(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    Points p;
    p.teacher = o.value(QStringLiteral("teacher")).toInt();
    p.classId = o.value(QStringLiteral("classId")).toString();
    p.lesson = o.value(QStringLiteral("lesson")).toString();
    p.course = o.value(QStringLiteral("course")).toString();
    p.day = o.value(QStringLiteral("day")).toString();
    p.totalTime = o.value(QStringLiteral("totalTime")).toString();
    p.sendBegun = o.value(QStringLiteral("sendBegun")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("teams")).toArray()) {
        const QJsonObject t = v.toObject();
        const int id = t.value(QStringLiteral("teamId")).toInt();
        if (id > 0)
            p.teams.append({id, t.value(QStringLiteral("score")).toInt()});
    }
    // A file under another teacher's or class's name is no file of these points.
    const QString own = pathOf(p.teacher, p.classId);
    if (own.isEmpty() || !path.startsWith(own.chopped(5)) || p.teams.isEmpty())
        return false;
    *points = p;
    return true;
}

void TeamPointsKeeper::setAside(int teacher, const QString &classId)
{
    const QString path = pathOf(teacher, classId);
    if (path.isEmpty() || !QFile::exists(path))
        return;
    const QString aside =
        path.chopped(5) + QStringLiteral("_%1.json").arg(QDateTime::currentMSecsSinceEpoch());
    if (QFile::rename(path, aside))
        qInfo().noquote() << QStringLiteral("team points an earlier run kept wait for the next login: ") +
                                 aside;
}

void TeamPointsKeeper::remove(int teacher, const QString &classId)
{
    const QString path = pathOf(teacher, classId);
    if (!path.isEmpty())
        QFile::remove(path);
}

QStringList TeamPointsKeeper::filesOf(int teacher)
{
    QStringList out;
    const QDir dir(folder());
    for (const QString &name :
         dir.entryList({QStringLiteral("%1_*.json").arg(teacher)}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

QString TeamPointsKeeper::uncertainUploadText(const QString &why)
{
    return QStringLiteral("小组积分上传结果未知（%1）：平台可能已记下这些积分。为免重复计分，"
                          "这些积分不会自动重新上传，请在平台上核对小组积分。")
        .arg(why);
}
