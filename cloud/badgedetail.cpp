/*
 * Turns the platform's JSON for awarded badges into BadgeDetail rows for three lists: the
 * teacher's, one batch's and the parents'. Each parser starts from the fields the lists share,
 * adds those its own format names differently, and ends with setStatus, which derives the
 * operations offered for the row. That call comes last because it depends on mergedCount.
 */
#include "cloud/badgedetail.h"

#include "foundation/datadir.h"

#include <QJsonArray>

namespace {

// A missing key or a value that is no string gives an empty string, so a number under this key is
// not converted.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Gives 0 for a missing key and also for a number sent as text, such as "5".
int number(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toInt();
}

// Gives the local path where the picture belongs; nothing is downloaded here.
QString badgePicture(const QJsonObject &o)
{
    return DataDir::instance()->badgePath(text(o.value(QLatin1String("badge")).toObject(), "imgUrl"));
}

// The fields every list fills the same way.
BadgeDetail common(const QJsonObject &o)
{
    BadgeDetail d;
    d.bonuspoint = number(o, "bonuspoint");
    d.remark = text(o, "remark");
    d.createTime = text(o, "createtime");
    d.resId = number(o, "resId");
    for (const QJsonValue &m : o.value(QLatin1String("res")).toArray())
        d.media.append(BadgeDetailMedia::fromJson(m.toObject()));
    return d;
}

} // namespace

// Set mergedCount before calling this. An issued row with mergedCount 3 offers Details, Modify and
// Undo; with 1 it offers Modify and Undo, and NoOperation fills the third place.
void BadgeDetail::setStatus(int s)
{
    status = s;
    if (s == Issued)
        operations = mergedCount > 1 ? std::array<int, 3>{{Details, Modify, Undo}}
                                     : std::array<int, 3>{{Modify, Undo, NoOperation}};
    else if (s == Waiting)
        operations = {{Approve, Reject, NoOperation}};
    else
        operations = {{NoOperation, NoOperation, NoOperation}};
}

BadgeDetail BadgeDetail::fromTeacherList(const QJsonObject &o)
{
    BadgeDetail d = common(o);
    const QJsonObject student = o.value(QLatin1String("student")).toObject();
    d.studentText = text(student, "empName");
    d.studentSid = number(student, "sid");
    const int students = number(o, "studentCnt");
    // A missing or zero count is raised to 1, while the text below uses the raw number: 3 students
    // add a second line with the 3 to the name.
    d.studentCount = qMax(students, 1);
    if (students > 1)
        d.studentText += QStringLiteral("\n等%1位同学").arg(students);
    d.badgeImagePath = badgePicture(o);
    d.count = number(o, "badgeCnt");
    d.badgeName = text(o.value(QLatin1String("badge")).toObject(), "name");
    d.badgeId = number(o.value(QLatin1String("badge")).toObject(), "id");
    d.mergedCount = d.count;
    d.batchNumber = text(o, "batchNumber");
    d.id = number(o, "id");
    d.setStatus(number(o, "status"));
    return d;
}

// The id comes from "issueId" and the name from "title", unlike in the teacher's list. No picture
// or batch number is read.
BadgeDetail BadgeDetail::fromBatchList(const QJsonObject &o)
{
    BadgeDetail d = common(o);
    d.studentText = text(o, "empName");
    d.count = 1;
    d.badgeName = text(o, "title");
    d.id = number(o, "issueId");
    // Every award of a batch counts as issued, whatever the platform says of it.
    d.setStatus(Issued);
    return d;
}

BadgeDetail BadgeDetail::fromParentList(const QJsonObject &o)
{
    BadgeDetail d = common(o);
    d.studentText = text(o.value(QLatin1String("student")).toObject(), "empName");
    d.badgeImagePath = badgePicture(o);
    d.count = 1;
    d.badgeName = text(o, "title");
    d.id = number(o, "id");
    // An award the parents gave that stands issued has been approved by a teacher.
    const int s = number(o, "status");
    // Left as Issued, the row would offer Modify and Undo; as Approved it offers no operation.
    d.setStatus(s == Issued ? Approved : s);
    return d;
}
