/*
 * Checks the input of a problem report, builds its bytes and works out its FTP address, without
 * sending anything itself. The caller runs check() first, then joins readLog() and
 * currentContext() through content(), and asks address() for a target built from the name that
 * fileName() gives. The functions keep no report between calls; the server and its account are
 * read from the configuration each time. Text for the log goes through displayAddress() or
 * masked(), because the address carries the account.
 */
#include "shell/problemreportupload.h"

#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/logging.h"
#include "foundation/serverconfig.h"
#include "foundation/settings.h"
#include "shell/pcclass.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

namespace {

// The report's 8-bit lines are GBK whatever the locale: the support desk reads them that way.
QByteArray reportGbk(const QString &text)
{
    // Looked up once and kept, as Qt owns its codecs. Null when Qt has no GBK codec; the text then
    // goes out in the locale's encoding instead of being lost.
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text) : text.toLocal8Bit();
}

constexpr int kReportPhoneLength = 11;
const char kReportFolder[] = "/0/edu/Answer/";

} // namespace

ProblemReportUpload::Input ProblemReportUpload::check(const QString &phone, const QString &description)
{
    // The first failing test decides the answer, phone before description: with both empty the
    // result is NoPhone.
    const QString number = phone.trimmed();
    if (number.isEmpty())
        return Input::NoPhone;
    // Ten characters, or eleven that start with "2", give BadPhone.
    if (number.size() != kReportPhoneLength || !number.startsWith(QLatin1Char('1')))
        return Input::BadPhone;
    if (description.trimmed().isEmpty())
        return Input::NoDetail;
    return Input::Ok;
}

QString ProblemReportUpload::fileName(const QDateTime &when, const QString &phone)
{
    return QStringLiteral("report-%1-%2.txt")
        .arg(when.toString(QStringLiteral("yyyyMMddHHmmss")), phone.trimmed());
}

QByteArray ProblemReportUpload::content(const QByteArray &log, const Context &context,
                                        const QString &description)
{
    // Each context line brings its own line break in front, so a log cut off in the middle of a
    // line does not run into the class name. With an empty log the report starts with a blank
    // line.
    QByteArray out = log;
    out += "\r\nclass name:" + reportGbk(context.className);
    out += "\r\nclass groupid:" + context.groupId.toUtf8();
    out += "\r\nselect class groupid:" + context.selectedClassId.toUtf8();
    out += "\r\nteacher id:" + QByteArray::number(context.teacherId);
    out += "\r\ndetail:" + reportGbk(description.trimmed());
    return out;
}

QString ProblemReportUpload::logFilePath(const QDate &date)
{
    return Logging::filePath(date);
}

QByteArray ProblemReportUpload::readLog(const QString &path)
{
    QFile file(path);
    // A missing log is no error: the report then holds only the context.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

ProblemReportUpload::Context ProblemReportUpload::currentContext(const PcClass &pcClass,
                                                                 const ClassContext &classContext,
                                                                 PlatMgr &platform)
{
    Context context;
    // Name and id are taken together, so the report cannot pair one class's name with another's
    // id.
    const PcClass::Value pc = pcClass.value();
    context.className = pc.name;
    context.groupId = pc.groupId;
    context.selectedClassId = classContext.classId;
    context.teacherId = platform.login_user_id();
    return context;
}

QUrl ProblemReportUpload::address(const QString &fileName)
{
    const QString host = ServerConfig::rawValue(ServerConfig::kReportFtpHost).trimmed();
    if (host.isEmpty())
        return QUrl();
    // Held in 64 bits so that the range test sees the number before it is narrowed to int: 70000
    // becomes 21 here, not some other port.
    qint64 port = ServerConfig::positiveNumber(ServerConfig::kReportFtpPort);
    if (port > 65535) {
        qWarning() << "server.ini report/ftp_port is no port; using 21";
        port = 21;
    }
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host);
    url.setPort(int(port));
    // The folder ends in a slash, so the name is simply appended.
    url.setPath(QLatin1String(kReportFolder) + fileName);
    url.setUserName(ServerConfig::rawValue(ServerConfig::kReportFtpUser));
    url.setPassword(ServerConfig::rawValue(ServerConfig::kReportFtpPassword));
    return url.isValid() ? url : QUrl();
}

QString ProblemReportUpload::displayAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

QString ProblemReportUpload::masked(QString text)
{
    // An empty password must return early: replacing an empty string would put the mask between
    // all the characters.
    const QString password = ServerConfig::rawValue(ServerConfig::kReportFtpPassword);
    if (password.isEmpty())
        return text;
    const QString mask = QStringLiteral("***");
    text.replace(password, mask);
    // Inside an address the password may stand encoded, "a@b" as "a%40b", which the plain
    // replacement above does not find.
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(password)), mask);
    return text;
}
