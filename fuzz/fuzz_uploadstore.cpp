// The upload line's stored results ("uploads/<teacher>_<class>.json"), which a program killed
// mid-lesson, a full disk or a hand edit may leave in any state, read as the line reads them after
// a login. Promises checked: every entry read can be sent (an id, a route, a class, the file's
// teacher); an entry is either read or kept aside as damaged, never dropped; and what a save
// writes of the entries read is read back as the same entries.
// Input: the file's text.

#include "fuzzkit.h"

#include "cloud/resultstore.h"
#include "foundation/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kTeacher = 8001;

bool sameAnswers(const QList<StudentAnswer> &a, const QList<StudentAnswer> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).sid != b.at(i).sid || a.at(i).answer != b.at(i).answer ||
            a.at(i).answerTime != b.at(i).answerTime)
            return false;
    }
    return true;
}

bool same(const ResultStore::StoredEntry &x, const ResultStore::StoredEntry &y)
{
    const ResultUpload &a = x.entry;
    const ResultUpload &b = y.entry;
    return a.id == b.id && a.route == b.route && a.groupId == b.groupId && a.questionId == b.questionId &&
           a.teacher == b.teacher && a.examId == b.examId && a.lastRecordData == b.lastRecordData &&
           sameAnswers(a.answers, b.answers) && a.answerInfo == b.answerInfo && a.course == b.course &&
           a.uploadTime == b.uploadTime && a.rightAnswer == b.rightAnswer && a.teacherSid == b.teacherSid &&
           a.lesson == b.lesson && x.answeringKey == y.answeringKey && x.recordId == y.recordId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));

    QList<ResultStore::StoredEntry> entries;
    QJsonArray damaged;
    if (!ResultStore::readStored(text, kTeacher, &entries, &damaged)) {
        FUZZ_CHECK(entries.isEmpty() && damaged.isEmpty());
        return 0;
    }
    // Read as a known format: its entries array is there, and each element went one way.
    const QJsonArray stored = JsonText::parse(text).object().value(QStringLiteral("entries")).toArray();
    FUZZ_CHECK(entries.size() + damaged.size() == stored.size());
    for (const ResultStore::StoredEntry &s : qAsConst(entries)) {
        FUZZ_CHECK(s.entry.id > 0);
        FUZZ_CHECK(s.entry.groupId > 0);
        FUZZ_CHECK(s.entry.teacher == kTeacher);
    }

    // Saved and read again: the same entries, nothing damaged.
    QList<ResultStore::StoredEntry> again;
    QJsonArray damagedAgain;
    FUZZ_CHECK(ResultStore::readStored(ResultStore::storedBytes(entries), kTeacher, &again, &damagedAgain));
    FUZZ_CHECK(damagedAgain.isEmpty());
    FUZZ_CHECK(again.size() == entries.size());
    for (int i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(same(entries.at(i), again.at(i)));
    return 0;
}
