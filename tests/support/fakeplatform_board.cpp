// The class board of the sample class: the board endpoint with its two versions, and the board
// files (indexes, detail files, pictures and a video) by name.
#include "fakeplatform.h"

namespace {

// Small stand-ins for media: only their bytes matter to the board client.
QByteArray boardMedia(const QString &name)
{
    QByteArray bytes = "media:" + name.toUtf8() + ':';
    for (int i = 0; i < 300; ++i)
        bytes.append(char((i * 13 + name.size()) % 251));
    return bytes;
}

} // namespace

void FakePlatform::addSampleBoard()
{
    mBoardTeacherVersion = QStringLiteral("t-1");
    mBoardRedflagVersion = QStringLiteral("r-1");
    route(Board, QStringLiteral("/orvixboard.htm"), [this](const Request &) {
        Reply reply;
        reply.contentType = "text/xml;charset=UTF-8";
        reply.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<board>\n"
                                    "  <teacher version=\"%1\" file=\"%2\"/>\n"
                                    "  <redflag version=\"%3\" file=\"%4\"/>\n</board>\n")
                         .arg(mBoardTeacherVersion.toHtmlEscaped(), boardUrl(QStringLiteral("teacher.xml")),
                              mBoardRedflagVersion.toHtmlEscaped(), boardUrl(QStringLiteral("redflag.xml")))
                         .toUtf8();
        return reply;
    });

    setBoardFile(QStringLiteral("teacher.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<teachers>\n"
                 "  <teacher version=\"1\" url=\"{board}t1.xml\"/>\n"
                 "  <teacher version=\"1\" url=\"{board}t2.xml\"/>\n</teachers>\n");
    setBoardFile(
        QStringLiteral("t1.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cards>\n"
                       "  <teacher name=\"王丽\" lesson=\"数学\" title=\"班主任\" photo=\"{board}p1.png\""
                       " duration=\"8\" type=\"1\" startTime=\"20000101000000\" endTime=\"20991231235959\""
                       " priority=\"1\">欢迎来到三年级二班</teacher>\n"
                       "  <teacher name=\"王丽\" lesson=\"数学\" title=\"班主任\" photo=\"{board}v1.mp4\""
                       " duration=\"0\" type=\"2\" startTime=\"20000101000000\" endTime=\"20991231235959\""
                       " priority=\"2\">运动会</teacher>\n</cards>\n")
            .toUtf8());
    setBoardFile(
        QStringLiteral("t2.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cards>\n"
                       "  <teacher name=\"赵强\" lesson=\"语文\" title=\"老师\" photo=\"{board}p2.png\""
                       " duration=\"5\" type=\"1\" startTime=\"20000101000000\" endTime=\"20991231235959\""
                       " priority=\"1\">读书月</teacher>\n</cards>\n")
            .toUtf8());
    setBoardFile(
        QStringLiteral("redflag.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<redflags>\n"
                       "  <redflag id=\"1\" type=\"卫生流动红旗\" url=\"{board}r1.png\"/>\n"
                       "  <redflag id=\"2\" type=\"纪律流动红旗\" url=\"{board}r2.png\"/>\n</redflags>\n")
            .toUtf8());
    for (const char *name : {"p1.png", "v1.mp4", "p2.png", "r1.png", "r2.png"})
        setBoardFile(QString::fromLatin1(name), boardMedia(QString::fromLatin1(name)));
}

void FakePlatform::setBoardVersions(const QString &teacherVersion, const QString &redflagVersion)
{
    mBoardTeacherVersion = teacherVersion;
    mBoardRedflagVersion = redflagVersion;
}

void FakePlatform::setBoardFile(const QString &name, const QByteArray &content)
{
    const bool known = mBoardFiles.contains(name);
    mBoardFiles.insert(name, content);
    if (known)
        return;
    route(Board, boardPath(name), [this, name](const Request &) {
        Reply reply;
        reply.contentType =
            name.endsWith(QLatin1String(".xml")) ? "text/xml;charset=UTF-8" : "application/octet-stream";
        if (!mBoardFiles.contains(name)) {
            reply.status = 404;
            return reply;
        }
        reply.body = mBoardFiles.value(name);
        reply.body.replace("{board}", boardUrl(QString()).toUtf8());
        return reply;
    });
}

void FakePlatform::removeBoardFile(const QString &name)
{
    mBoardFiles.remove(name);
}

QByteArray FakePlatform::boardFile(const QString &name) const
{
    QByteArray body = mBoardFiles.value(name);
    body.replace("{board}", boardUrl(QString()).toUtf8());
    return body;
}
