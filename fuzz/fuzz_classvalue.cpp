// The class a phone's /install sets on this PC, whatever its name and id hold: a class whose id
// the route takes (Settings::isClassId) is stored in install_info.conf and read back whole (no line end, "=", "[" or escape in a value writes another
// key or loses the value), the file holds no key but the class's own, and the discovery answer
// that tells phones the class still ends in the server's port.
// Input: the name, a NUL, the group id (both as the phone's query decodes them: any bytes, read
// as UTF-8).

#include "fuzzkit.h"

#include "foundation/settings.h"
#include "remote/devicefindserver.h"
#include "shell/pcclass.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application<QGuiApplication>();
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int split = input.indexOf('\0');
    const QString name = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString groupId = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    static QTemporaryDir *root = new QTemporaryDir;
    static int serial = 0;
    // A folder of its own per input: the settings files are cached by path.
    const QString dir = root->path() + QLatin1Char('/') + QString::number(++serial);
    QDir().mkpath(dir);
    {
        Settings settings(dir);
        PcClass pcClass(settings);
        pcClass.set(name, groupId, PcClass::FromPhone);
        FUZZ_CHECK(pcClass.name() == name && pcClass.groupId() == groupId);
    }
    {
        // The route refuses an id the settings would not keep; any other class is read back whole.
        Settings again(dir);
        QString storedName;
        QString storedId;
        again.classInfo(storedName, storedId);
        if (Settings::isClassId(groupId)) {
            FUZZ_CHECK(storedName == name);
            FUZZ_CHECK(storedId == groupId);
        } else {
            FUZZ_CHECK(storedName.isEmpty() && storedId.isEmpty());
        }
    }
    {
        QSettings file(dir + QStringLiteral("/install_info.conf"), QSettings::IniFormat);
        for (const QString &key : file.allKeys())
            FUZZ_CHECK(key == QLatin1String("install/name") || key == QLatin1String("install/groupId") ||
                       key.startsWith(QLatin1String("install/school")));
    }
    const QByteArray answer = DeviceFindServer::answerFor(name, groupId, 8792);
    FUZZ_CHECK(answer.startsWith("VESMAL:name=") && answer.endsWith("&port=8792"));
    QDir(dir).removeRecursively();
    return 0;
}
