// The files the program reads back from the data directory: the three settings files
// (settings.ini, install_info.conf, used_account.conf) and the seat-chart file, whatever a crash,
// a full disk or a hand edit left in them.
// Input: byte 0 chooses the file, the rest is its content.

#include "fuzzkit.h"

#include "cloud/seatgroup.h"
#include "cloud/seatlayout.h"
#include "foundation/settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

void readSettings(const QString &fileName, const QByteArray &content)
{
    static QTemporaryDir *root = new QTemporaryDir;
    static int serial = 0;
    // A folder of its own per input: the settings files are cached by path.
    const QString dir = root->path() + QLatin1Char('/') + QString::number(++serial);
    QDir().mkpath(dir);
    {
        QFile file(dir + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            fuzzkit::fail("the settings file could not be written", __FILE__, __LINE__);
    }
    {
        Settings settings(dir);
        settings.screenWidth();
        settings.usableScreenHeight();
        QString name, groupId;
        settings.classInfo(name, groupId);
        settings.schoolId();
        settings.schoolName();
        settings.displayStudentImage();
        settings.onlyBadge();
        settings.floatActionPos(QStringLiteral("main"), QPoint(3, 4));
        settings.floatPosY(17);
        settings.lastLoginType();
        settings.loginTimeUseSelect();
        settings.loginTimeUseMy();
        settings.programPath(QStringLiteral("Word"));
        const int displaySize = settings.studentDisplaySize();
        FUZZ_CHECK(displaySize >= 1 && displaySize <= 5);
        settings.level();
        settings.subject();
        QList<UsedAccount> accounts;
        settings.loadUsedAccounts(accounts);
    }
    QDir(dir).removeRecursively();
}

void readSeatChart(const QByteArray &content)
{
    for (int width : {0, 1920}) {
        const QList<SeatGroup *> groups = width ? parseSeatLayout(content, width) : parseSeatLayout(content);
        seatLayoutToJson(groups);
        for (SeatGroup *group : groups)
            freeSeatGroup(group);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application<QGuiApplication>();
    static const bool providerSet = [] {
        Settings::setLoginUserIdProvider([] { return 7; });
        return true;
    }();
    Q_UNUSED(providerSet);
    if (size < 1)
        return 0;
    const QByteArray content(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 4) {
    case 0:
        readSettings(QStringLiteral("settings.ini"), content);
        break;
    case 1:
        readSettings(QStringLiteral("install_info.conf"), content);
        break;
    case 2:
        readSettings(QStringLiteral("used_account.conf"), content);
        break;
    default:
        readSeatChart(content);
        break;
    }
    return 0;
}
