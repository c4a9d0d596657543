#include "cloud/timetable.h"

#include "cloud/platformapi.h"
#include "foundation/serverconfig.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>

namespace Timetable {

QList<TimetableLesson> lessonsOfDay(const QJsonObject &datas, int weekday)
{
    QList<TimetableLesson> lessons;
    for (const QJsonValue &day : datas.value(QLatin1String("timetables")).toArray()) {
        const QJsonObject dayObject = day.toObject();
        if (jsonInt(dayObject.value(QLatin1String("week"))) != weekday)
            continue;
        for (const QJsonValue &entry : dayObject.value(QLatin1String("courses")).toArray()) {
            TimetableLesson lesson;
            if (TimetableLesson::fromJson(entry.toObject(), &lesson))
                lessons.append(lesson);
        }
    }
    return lessons;
}

const TimetableLesson *lessonAt(const QList<TimetableLesson> &lessons, const QTime &now)
{
    for (const TimetableLesson &l : lessons) {
        if (l.begin <= now && now < l.end)
            return &l;
    }
    return nullptr;
}

const TimetableLesson *lastLessonAt(const QList<TimetableLesson> &lessons, const QTime &now)
{
    const TimetableLesson *found = nullptr;
    for (const TimetableLesson &l : lessons) {
        if (l.begin <= now && now < l.end)
            found = &l;
    }
    return found;
}

int secsToLessonEnd(const QList<TimetableLesson> &lessons, const QTime &now, int fallback)
{
    for (const TimetableLesson &l : lessons) {
        if (now < l.begin || now < l.end)
            return now.secsTo(l.end);
    }
    return fallback;
}

int currentLesson(const QList<TimetableLesson> &lessons, const QTime &now)
{
    int result = -1;
    for (const TimetableLesson &l : lessons) {
        if (now < l.begin)
            break;
        result = l.lesson;
        if (now < l.end)
            break;
    }
    return result;
}

QString currentCourse(const QList<TimetableLesson> &lessons, const QTime &now)
{
    QString remembered;
    for (const TimetableLesson &l : lessons) {
        if (now < l.begin)
            break;
        if (now < l.end)
            return l.course;
        remembered = l.course;
    }
    return remembered;
}

QString currentLessonTeacher(const QList<TimetableLesson> &lessons, const QTime &now)
{
    QString remembered;
    for (const TimetableLesson &l : lessons) {
        if (l.begin <= now && now <= l.end)
            return l.teacher;
        remembered = l.teacher;
        if (now < l.begin)
            break;
    }
    return remembered;
}

QByteArray signature(const QByteArray &body, const QByteArray &key)
{
    return QCryptographicHash::hash(body + key, QCryptographicHash::Md5).toHex();
}

QByteArray signedBody(const QString &classId, const QString &date, const QByteArray &key)
{
    QByteArray body =
        encodeParams({{QStringLiteral("classGroupId"), classId}, {QStringLiteral("date"), date}});
    body += '&';
    return body + "sign=" + signature(body, key);
}

QByteArray defaultSignKey()
{
    return QByteArray(ServerConfig::kTimetableSignKey.fallback);
}

QByteArray signKey()
{
    const QString value = ServerConfig::rawValue(ServerConfig::kTimetableSignKey);
    if (value.isEmpty())
        return defaultSignKey();
    bool valid = value.size() == 16;
    for (const QChar c : value)
        valid = valid && c.unicode() < 128 && c.isLetterOrNumber();
    if (!valid) {
        // The value itself stays out of the log: it is a shared secret.
        qWarning()
            << "timetable/sign_key in server.ini is not 16 ASCII letters and digits, using the default";
        return defaultSignKey();
    }
    return value.toLatin1();
}

} // namespace Timetable
