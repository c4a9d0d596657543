// The cloud client's record readers called straight on a JSON document, many times faster than
// through the client (fuzz_cloudrecords), so that the readers of the records' fields get most of
// the inputs: exam papers and their questions, exam records, badge history rows of the three
// lists, the pet catalogue and its picture times, the student list; and the update service's two
// answers and the school's word list (alias.txt, stored from the app menu's reply).
// Input: byte 0 chooses the reader, the rest is the document.

#include "fuzzkit.h"

#include "cloud/badgedetail.h"
#include "cloud/exampaper.h"
#include "cloud/exampapersummary.h"
#include "cloud/examrecord.h"
#include "cloud/petcatalogue.h"
#include "foundation/jsontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/studentdata.h"
#include "shell/updatecheckapi.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The objects a reply may carry its records in: the document's object, its "datas" (an object
// or an array of objects) and the arrays of objects directly under "datas".
QList<QJsonObject> recordsOf(const QJsonObject &object)
{
    QList<QJsonObject> out{object};
    const QJsonValue datas = object.value(QLatin1String("datas"));
    const auto addArray = [&out](const QJsonArray &array) {
        for (const QJsonValue &v : array)
            out.append(v.toObject());
    };
    if (datas.isArray())
        addArray(datas.toArray());
    const QJsonObject inner = datas.toObject();
    out.append(inner);
    for (const QJsonValue &v : inner)
        if (v.isArray())
            addArray(v.toArray());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    // The pet catalogue makes its picture folder in the data directory.
    static TestEnv *env = new TestEnv;
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int reader = data[0] % 7;
    if (reader == 5) {
        UpdateCheckApi::parseVersionUrl(text);
        UpdateCheckApi::VersionRecord record;
        QString error;
        if (UpdateCheckApi::parseVersionRecord(text, &record, &error)) {
            const QString address = UpdateCheckApi::downloadAddress(record);
            UpdateCheckApi::isWebAddress(address);
            UpdateCheckApi::releaseFileName(address);
        }
        return 0;
    }
    if (reader == 6) {
        const QString path = env->dataFile(QStringLiteral("alias.txt"));
        fuzzkit::writeFile(path, text);
        MenuAliasMap aliases;
        aliases.load(path);
        aliases.alias(QStringLiteral("小红花"));
        return 0;
    }
    if (reader == 4) {
        StudentData roster;
        QList<Student> students;
        roster.parseStudentList(text, students);
        return 0;
    }
    const QJsonObject object = JsonText::parse(text).object();
    switch (reader) {
    case 0:
        for (const QJsonObject &r : recordsOf(object)) {
            ExamPaper::fromJson(r);
            ExamPaperSummary::fromJson(r);
        }
        break;
    case 1:
        for (const QJsonObject &r : recordsOf(object)) {
            ExamRecord::fromJson(r, StudentAnswer::Source::PaperRecord);
            ExamRecord::fromJson(r, StudentAnswer::Source::QuestionBankRecord);
        }
        break;
    case 2:
        for (const QJsonObject &r : recordsOf(object)) {
            BadgeDetail::fromTeacherList(r);
            BadgeDetail::fromParentList(r);
            BadgeDetail::fromBatchList(r);
        }
        break;
    default: {
        const QHash<int, QDateTime> times = PetCatalogue::pictureTimes(text);
        PetCatalogue catalogue;
        catalogue.read(object, times);
        break;
    }
    }
    return 0;
}
