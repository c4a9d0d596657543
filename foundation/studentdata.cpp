#include "foundation/studentdata.h"

#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/logging.h"
#include "foundation/services.h"

#include <QCollator>
#include <QDate>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace {

Student readStudent(const QJsonObject &o)
{
    Student s;
    s.empName = o.value(QLatin1String("empName")).toString();
    s.sid = o.value(QLatin1String("sid")).toInt();
    s.imgUrl = o.value(QLatin1String("imgUrl")).toString();
    s.sex = o.value(QLatin1String("sex")).toInt();
    s.imageLastUpdateTime = o.value(QLatin1String("imageLastUpdateTime")).toString();
    const QJsonArray macs = o.value(QLatin1String("macs")).toArray();
    for (const QJsonValue &m : macs)
        s.macs.append(m.toObject().value(QLatin1String("mac")).toString().toUpper());
    // Older cards are listed only by their control id.
    const QString ctrlId = o.value(QLatin1String("ctrlId")).toString();
    if (s.macs.isEmpty() && !ctrlId.isEmpty())
        s.macs.append(ctrlId.toUpper());
    return s;
}

// "yyyy-MM-dd HH:mm:ss" as "yyyyMMddHHmmss", empty when it does not parse. Read as a plain date
// and time, not as a moment in the local zone, where a clock-change hour would shift it.
QString photoTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return QString();
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"));
}

// The value as JSON text, shortened for the log.
QString jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QString text = QString::fromUtf8(array.mid(1, array.size() - 2));
    return text.size() > 80 ? text.left(80) + QStringLiteral("...") : text;
}

} // namespace

StudentData *StudentData::instance()
{
    return Services::instanceOf<StudentData>([] { return new StudentData; });
}

StudentData::StudentData(QObject *parent) : QObject(parent) {}

bool StudentData::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A fresh data folder has none yet: that is no failure worth a warning.
        if (!file.exists())
            qInfo().noquote() << QStringLiteral("no roster file yet: ") + path;
        else
            qWarning().noquote() << QStringLiteral("open failed:  ") + path;
        return false;
    }
    const QByteArray json = file.readAll();
    file.close();
    return loadBytes(json);
}

bool StudentData::loadBytes(const QByteArray &json)
{
    // Parsed aside first: a broken file must not cost the teacher the roster in use.
    StudentData scratch;
    QList<Student> parsed;
    if (!scratch.parseStudentList(json, parsed))
        return false;
    students = parsed;
    hasMac = scratch.hasMac;
    Q_EMIT replaced();
    return true;
}

bool StudentData::parseStudentList(const QByteArray &json, QList<Student> &out)
{
    QJsonParseError error;
    const QJsonDocument doc = JsonText::parse(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("student list parse json error: ") + error.errorString();
        return false;
    }

    hasMac = false;
    const QJsonArray datas = doc.object().value(QLatin1String("datas")).toArray();
    for (int i = 0; i < datas.size(); ++i) {
        const QJsonValue v = datas.at(i);
        // A number, text or null in the list is no student: read as an object it would become
        // a nameless student with id 0 in every window of the class.
        if (!v.isObject()) {
            qWarning().noquote() << QStringLiteral("student list: entry %1 is not a student, skipped: %2")
                                        .arg(i)
                                        .arg(jsonText(v));
            continue;
        }
        const Student s = readStudent(v.toObject());
        if (!s.macs.isEmpty())
            hasMac = true;
        out.append(s);
        if (Logging::wireOn())
            qInfo().noquote().nospace()
                << "student: " << s.empName << " sid: " << s.sid << " sex: " << s.sex
                << " imgUrl: " << s.imgUrl << " macs: " << s.macs.join(QLatin1Char(','));
    }

    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(out.begin(), out.end(), [&collator](const Student &a, const Student &b) {
        return collator.compare(a.empName, b.empName) < 0;
    });
    return true;
}

void StudentData::setStudents(const QList<Student> &list)
{
    students = list;
}

QString StudentData::nameBySid(int sid) const
{
    Student s;
    return findBySid(sid, s) ? s.empName : QString();
}

bool StudentData::findBySid(int sid, Student &out) const
{
    for (const Student &s : students) {
        if (s.sid == sid) {
            out = s;
            return true;
        }
    }
    return false;
}

int StudentData::sidByMac(const QString &mac) const
{
    if (mac.isEmpty())
        return -1;
    for (const Student &s : students) {
        if (s.macs.contains(mac))
            return s.sid;
    }
    return -1;
}

QString StudentData::imagePath(const Student &s)
{
    return QStringLiteral("%1/studentImg_/%2_%3")
        .arg(DataDir::instance()->path, QString::number(s.sid), photoTime(s.imageLastUpdateTime));
}

QString StudentData::imagePathBySid(int sid) const
{
    Student s;
    return findBySid(sid, s) ? imagePath(s) : QString();
}
