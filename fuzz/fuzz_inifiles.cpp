// The settings files that a school or an installer edits by hand, read by the program's own
// readers: server.ini (numbers, the credential cipher's key and IV), r2208.conf (the station),
// log_setting.ini (the log level) and elect_items.ini (the election's titles); the settings files
// the program writes beside itself or in the data directory, which a user may edit or damage:
// local_setting.ini (where the data directory is), answer.ini (the station question's id),
// version.ini (the installed version), file_operator.ini (how files are opened); and the stored
// credentials that the cipher reads back.
// Input: byte 0 chooses the file, the rest is its text.

#include "fuzzkit.h"

#include "activities/electitemsfile.h"
#include "cloud/platmgr.h"
#include "courseware/shellfileoperator.h"
#include "foundation/classcontext.h"
#include "foundation/aes.h"
#include "foundation/datadir.h"
#include "foundation/logging.h"
#include "foundation/serverconfig.h"
#include "shell/opengate.h"
#include "shell/updater.h"
#include "station/activeruns.h"
#include "station/stationconfig.h"
#include "testenv.h"

#include <QFile>
#include <QGuiApplication>

namespace {

void serverIni(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.appFile(QStringLiteral("server.ini")), text);
    using namespace ServerConfig;
    for (const Key &key :
         {kPhoneMaxBodyBytes, kPhoneMaxConnectionsPerPeer, kPhoneMaxConnections, kReplyMaxBytes,
          kUnzipMaxTotalBytes, kUnzipMaxEntries, kUnzipMaxRatio, kReportFtpPort})
        FUZZ_CHECK(positiveNumber(key) > 0);
    value(kBaseUrl);
    // Whatever key and IV the file names, the cipher reads back what it wrote.
    const QString secret = QStringLiteral("123456 密码");
    const QString sealed = aesEncrypt(secret);
    if (!sealed.isEmpty())
        FUZZ_CHECK(aesDecrypt(sealed) == secret);
}

void stationConf(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.dataFile(QStringLiteral("r2208.conf")), text);
    StationConfig::deviceType();
    StationConfig::deviceAddress();
    StationConfig::deviceName();
    StationConfig::netIp();
    StationConfig::broadcast();
}

void logSetting(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.appFile(QStringLiteral("log_setting.ini")), text);
    readLogLevel();
}

void electItems(const TestEnv &env, const QByteArray &text)
{
    const QString path = env.appFile(QStringLiteral("elect_items.ini"));
    fuzzkit::writeFile(path, text);
    const ElectItemsFile::Content content = ElectItemsFile::read(path);
    FUZZ_CHECK(content.maxItems >= 0);
    for (const ElectItemGroup &group : content.groups) {
        FUZZ_CHECK(!group.type.isEmpty());
        FUZZ_CHECK(group.items.size() <= content.maxItems);
    }
    const QString title = content.groups.isEmpty() || content.groups.first().items.isEmpty()
                              ? QStringLiteral("班长")
                              : content.groups.first().items.first();
    const int index = ElectItemsFile::groupIndexFor(content.groups, title);
    FUZZ_CHECK(content.groups.isEmpty() ? index == -1 : (index >= 0 && index < content.groups.size()));
}

void storedCredential(const QByteArray &text)
{
    // The stored account file holds the password sealed; a damaged value must not break the reader.
    aesDecrypt(QString::fromUtf8(text));
}

void localSetting(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.appFile(QStringLiteral("local_setting.ini")), text);
    DataDir::configuredPath(env.appDir());
}

void stationAnswer(const QByteArray &text)
{
    fuzzkit::writeFile(StationConfig::answerFilePath(), text);
    StationConfig::storedQid().toInt();
}

void versionIni(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.appFile(QStringLiteral("version.ini")), text);
    PlatMgr platform;
    ClassContext classContext;
    ActiveRuns runs;
    OpenGate gate(platform, classContext, runs);
    const Updater updater(runs, gate);
    updater.versionName();
}

void fileOperatorIni(const TestEnv &env, const QByteArray &text)
{
    fuzzkit::writeFile(env.dataFile(QStringLiteral("file_operator.ini")), text);
    const ShellFileOperator op(env.dataFile(QStringLiteral("lesson.pptx")));
    op.fileName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The program reads these files with its application object made, and Qt's INI reader turns a
    // value stored as a picture ("@Variant(...)") into one, which needs the GUI application.
    fuzzkit::application<QGuiApplication>();
    static TestEnv env(5);
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 9) {
    case 0:
        serverIni(env, text);
        break;
    case 1:
        stationConf(env, text);
        break;
    case 2:
        logSetting(env, text);
        break;
    case 3:
        electItems(env, text);
        break;
    case 4:
        storedCredential(text);
        break;
    case 5:
        localSetting(env, text);
        break;
    case 6:
        stationAnswer(text);
        break;
    case 7:
        versionIni(env, text);
        break;
    default:
        fileOperatorIni(env, text);
        break;
    }
    return 0;
}
