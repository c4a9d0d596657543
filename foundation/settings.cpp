/*
 * Serves the program's settings from three INI files, some through members and some straight from
 * disk. A table of typed keys gives each setting its name and fallback; methods fill in a user id
 * or similar, open a short-lived SettingsFile on the right path, and sync it after writing. The
 * constructor loads screen size, switches, class and school into members, so their setters must
 * change file and member alike. Per-teacher values go through loginUserId, which depends on the
 * provider having been set. Class name and group id are touched only under mClassLock.
 */
#include "foundation/settings.h"

#include "foundation/screenplacement.h"

#include "foundation/aes.h"
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "foundation/services.h"
#include "foundation/storedfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>

#include <QSettings>
#include <QTextCodec>

namespace {

enum class File { Settings, InstallInfo, UsedAccount };

// One setting: its file, its key ("group/name", with %1.. where a user id or similar goes), its
// type and the value read when the key is absent.
template <typename T> struct Key
{
    File file;
    const char *pattern;
    T fallback;

    QString name() const { return QLatin1String(pattern); }
    // Pass strings, not numbers: QString::arg takes a second and third int as field width and
    // base, not as values for %2 and %3. Given several strings it fills the places in one pass, so
    // a "%2" inside the first value is not replaced in turn.
    template <typename... Args> QString name(const Args &...args) const
    {
        return QString(QLatin1String(pattern)).arg(args...);
    }
};

// settings.ini. The screen keys fall back to the primary screen's size; 800 x 600 only when
// there is no screen at all.
const Key<int> kScreenWidth{File::Settings, "screen/width", 800};
const Key<int> kScreenHeight{File::Settings, "screen/height", 600};
const Key<bool> kDisplayStudentImage{File::Settings, "answer/display_student_image", true};
const Key<bool> kOnlyBadge{File::Settings, "answer/only_badge", false};
const Key<bool> kUseOldVersionExam{File::Settings, "answer/use_old_version_exam", false};
const Key<bool> kPlayBadgeAudio{File::Settings, "answer/play_badge_audio", true};
const Key<bool> kDisplayOrvix{File::Settings, "answer/display_orvix", true};
const Key<bool> kPlayBadgeAnimation{File::Settings, "answer/play_badge_animation", true};
// The caller gives the defaults of the positions.
const Key<int> kFloatActionX{File::Settings, "float_action_%1/x", 0};
const Key<int> kFloatActionY{File::Settings, "float_action_%1/y", 0};
const Key<int> kFloatPosY{File::Settings, "setting/float_pos_y", 0};
const Key<int> kUserFloatPosY{File::Settings, "setting_user_%1/float_pos_y", 0};
// 0 account and password, 1 QR code.
const Key<int> kLastLoginType{File::Settings, "last_login/type", 0};
const Key<int> kUnwritableUpdateTold{File::Settings, "update/unwritable_told", 0};
const Key<int> kLoginTimeUseSelect{File::Settings, "login_time_use/select", 0};
// Minutes.
const Key<int> kLoginTimeUseMy{File::Settings, "login_time_use/my", 50};
const Key<QString> kProgram{File::Settings, "program/%1", QString()};
// The fallback doubles as the lowest valid size: studentDisplaySize checks the stored number
// against it and against kStudentDisplaySizeMax.
const Key<int> kStudentDisplaySize{File::Settings, "setting/student_display_size", 1};
constexpr int kStudentDisplaySizeMax = 5;
// Text stored as GBK bytes.
const Key<QByteArray> kLevel{File::Settings, "setting_user_%1/level", QByteArray()};
const Key<QByteArray> kSubject{File::Settings, "setting_user_%1/subject", QByteArray()};

// install_info.conf
const Key<QString> kInstallName{File::InstallInfo, "install/name", QString()};
const Key<QString> kInstallGroupId{File::InstallInfo, "install/groupId", QString()};
const Key<int> kInstallSchoolId{File::InstallInfo, "install/schoolId", -1};
const Key<QString> kInstallSchoolName{File::InstallInfo, "install/schoolName", QString()};
const Key<int> kModifyClassTip{File::InstallInfo, "modify_class_tip/user_%1_%2_%3", 0};
// Must stay equal to the part of kModifyClassTip before the slash, since clearClassInfo opens this
// group to find the counters to reset.
const char kModifyClassTipGroup[] = "modify_class_tip";
constexpr int kModifyClassTipMax = 3;

// used_account.conf: one group per account, "0" to "9" in list order; "data" is the password
// through aesEncrypt.
const Key<QString> kAccountName{File::UsedAccount, "%1/name", QString()};
const Key<QString> kAccountData{File::UsedAccount, "%1/data", QString()};
// Ten keeps the group names to one digit, so sorting them as text keeps the list order; a group
// "10" would sort before "2".
constexpr int kMaxUsedAccounts = 10;

// A static inside the function exists from the first call on, whatever order the program's globals
// are built in. It starts out empty, which loginUserId reads as nobody logged in.
std::function<int()> &loginUserIdProvider()
{
    static std::function<int()> provider;
    return provider;
}

// codecForName gives null when Qt has no GBK codec; the locale's codec then stands in, so callers
// get a codec without checking for GBK themselves. Qt owns the codecs, so the result must not be
// deleted.
QTextCodec *gbkCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec ? codec : QTextCodec::codecForLocale();
}

// The size of the screen the panel is on.
QSize primaryScreenSize()
{
    QScreen *screen = ScreenPlacement::currentScreen();
    return screen ? screen->size() : QSize(kScreenWidth.fallback, kScreenHeight.fallback);
}

void logScreenSize(const QSize &size)
{
    qInfo().noquote().nospace() << "Screen Sized w: " << size.width() << " h: " << size.height();
}

// Only the owner may read the remembered accounts. The file is made (empty) and restricted
// before anything is written to it; the INI writer replaces it keeping those permissions.
void restrictToOwner(const QString &path)
{
    // The folder may not exist yet on a first start, and opening the file below does not create
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening with WriteOnly empties a file, so this is done only when there is none; otherwise
    // the stored accounts would be lost before the new ones are written.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qWarning().noquote() << "cannot create" << path << file.errorString();
    }
    // Runs for an existing file too, so one that was made with wider permissions is narrowed
    // before the next write.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning().noquote() << "cannot restrict the permissions of" << path;
}

class SettingsFile
{
public:
    explicit SettingsFile(const QString &path) : mIni(path, QSettings::IniFormat) {}

    // The fallback counts only when the key is absent. A value that is there but does not convert
    // gives the type's default instead: "abc" read as int is 0, even if the fallback is 50.
    // Callers that need a range must check the result themselves.
    template <typename T> T get(const QString &name, const T &fallback) const
    {
        return mIni.value(name, QVariant::fromValue(fallback)).template value<T>();
    }
    // For keys without %1 only: the pattern is used as it stands. Keys with places to fill go
    // through the overload above, with the finished name.
    template <typename T> T get(const Key<T> &key) const { return get(key.name(), key.fallback); }
    template <typename T> void set(const QString &name, const T &value)
    {
        mIni.setValue(name, QVariant::fromValue(value));
    }
    template <typename T> void set(const Key<T> &key, const T &value) { set(key.name(), value); }
    // Returns whether the values reached the file. Setters that ignore the result still leave the
    // warning in the log.
    bool sync()
    {
        // A damaged earlier file leaves a format error on the object: the new file is good all the
        // same (syncSettings kept the damaged one aside).
        if (StoredFile::syncSettings(mIni))
            return true;
        qWarning().noquote() << "cannot write" << mIni.fileName();
        return false;
    }
    QSettings &ini() { return mIni; }

private:
    QSettings mIni;
};

QString fileName(File file)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // File that has no name here.
    switch (file) {
    case File::Settings:
        return QStringLiteral("settings.ini");
    case File::InstallInfo:
        return QStringLiteral("install_info.conf");
    case File::UsedAccount:
        return QStringLiteral("used_account.conf");
    }
    return QString();
}
} // namespace

Settings *Settings::instance()
{
    // The data directory is looked up inside the factory, so not before the factory is run.
    return Services::instanceOf<Settings>([] { return new Settings(DataDir::instance()->path); });
}

// mDir is set in the initializer list because every path below is built from it. The switch
// members start as false in the class and get their real defaults, true for four of the six, from
// the key table here.
Settings::Settings(const QString &dataDir, QObject *parent) : QObject(parent), mDir(dataDir)
{
    readScreenSize();

    const SettingsFile settings(settingsFile());
    mDisplayStudentImage = settings.get(kDisplayStudentImage);
    mOnlyBadge = settings.get(kOnlyBadge);
    mUseOldVersionExam = settings.get(kUseOldVersionExam);
    mPlayBadgeAudio = settings.get(kPlayBadgeAudio);
    mDisplayOrvix = settings.get(kDisplayOrvix);
    mPlayBadgeAnimation = settings.get(kPlayBadgeAnimation);

    const SettingsFile install(installInfoFile());
    {
        QMutexLocker lock(&mClassLock);
        mClassName = install.get(kInstallName);
        mGroupId = install.get(kInstallGroupId);
        // A cut file can leave a class name without its id (or an id that is no number): no class
        // is configured then, so that the login offers the class choice.
        if (!mGroupId.isEmpty() || !mClassName.isEmpty()) {
            // Only the members are emptied, the file stays as it is. A name "3A" with the id "" or
            // "12x" ends up as no class; when both are empty the check is skipped, so a PC without
            // a class logs no warning. The id is cut to 40 characters to keep a damaged file from
            // flooding the log.
            if (!isClassId(mGroupId)) {
                qWarning().noquote() << QStringLiteral(
                                            "install_info.conf holds no whole class (id \"%1\"), none "
                                            "is configured")
                                            .arg(mGroupId.left(40));
                mClassName.clear();
                mGroupId.clear();
            }
        }
    }
    mSchoolId = install.get(kInstallSchoolId);
    mSchoolName = install.get(kInstallSchoolName);
}

void Settings::setLoginUserIdProvider(std::function<int()> provider)
{
    loginUserIdProvider() = std::move(provider);
}

// An empty std::function would throw when called, hence the test. The provider is asked on each
// call, so a login or logout takes effect with the next per-teacher read or write.
int Settings::loginUserId()
{
    const auto &provider = loginUserIdProvider();
    return provider ? provider() : -1;
}

QString Settings::settingsFile() const
{
    return mDir + QLatin1Char('/') + fileName(File::Settings);
}

QString Settings::installInfoFile() const
{
    return mDir + QLatin1Char('/') + fileName(File::InstallInfo);
}

QString Settings::usedAccountFile() const
{
    return mDir + QLatin1Char('/') + fileName(File::UsedAccount);
}

// Each key falls back separately: with only screen/width stored as 1280 on a 1920 x 1080 screen
// the result is 1280 x 1080. The fallbacks of the keys themselves are not used here, only in
// primaryScreenSize.
void Settings::readScreenSize()
{
    const QSize screen = primaryScreenSize();
    logScreenSize(screen);
    const SettingsFile settings(settingsFile());
    mScreenWidth = settings.get(kScreenWidth.name(), screen.width());
    mScreenHeight = settings.get(kScreenHeight.name(), screen.height());
}

void Settings::reloadScreenSize()
{
    readScreenSize();
}

// The members take the new size whether or not the file could be written, so this run uses it in
// any case.
void Settings::setScreenSize(int width, int height)
{
    SettingsFile settings(settingsFile());
    settings.set(kScreenWidth, width);
    settings.set(kScreenHeight, height);
    settings.sync();
    mScreenWidth = width;
    mScreenHeight = height;
}

void Settings::clearScreenSize()
{
    SettingsFile settings(settingsFile());
    settings.ini().remove(kScreenWidth.name());
    settings.ini().remove(kScreenHeight.name());
    settings.sync();
    // Has to follow the removal: with both keys gone, the read falls through to the size of the
    // current screen.
    readScreenSize();
}

int Settings::usableScreenHeight() const
{
    return mScreenHeight - scaledInt(40);
}

QString Settings::className() const
{
    QMutexLocker lock(&mClassLock);
    return mClassName;
}

QString Settings::groupId() const
{
    QMutexLocker lock(&mClassLock);
    return mGroupId;
}

// toInt gives 0 for text that is no number or does not fit an int, so "", "12x" and "3000000000"
// are refused along with "0" and "-3".
bool Settings::isClassId(const QString &groupId)
{
    bool number = false;
    return groupId.toInt(&number) > 0 && number;
}

void Settings::classInfo(QString &name, QString &groupId) const
{
    QMutexLocker lock(&mClassLock);
    name = mClassName;
    groupId = mGroupId;
}

// x and y fall back one by one, so a file holding only one of them mixes the stored value with the
// default for the other.
QPoint Settings::floatActionPos(const QString &key, const QPoint &defaultPos) const
{
    const SettingsFile settings(settingsFile());
    return QPoint(settings.get(kFloatActionX.name(key), defaultPos.x()),
                  settings.get(kFloatActionY.name(key), defaultPos.y()));
}

// The shared position is read first and becomes the fallback for the teacher's own. With a screen
// height of 600 and defaultY 200, a shared 300 and no own value give 300; an own value of 700 is
// out of range and gives 200, not the shared 300. Both ends, 0 and the screen height, count as
// inside.
int Settings::floatPosY(int defaultY) const
{
    const SettingsFile settings(settingsFile());
    const auto inRange = [this, defaultY](int y) { return y < 0 || y > mScreenHeight ? defaultY : y; };
    int y = inRange(settings.get(kFloatPosY.name(), defaultY));
    const int userId = loginUserId();
    if (userId >= 0)
        y = inRange(settings.get(kUserFloatPosY.name(QString::number(userId)), y));
    return y;
}

int Settings::lastLoginType() const
{
    return SettingsFile(settingsFile()).get(kLastLoginType);
}

int Settings::unwritableUpdateTold() const
{
    return SettingsFile(settingsFile()).get(kUnwritableUpdateTold);
}

void Settings::setUnwritableUpdateTold(int versionCode)
{
    SettingsFile settings(settingsFile());
    settings.set(kUnwritableUpdateTold, versionCode);
    settings.sync();
}

int Settings::loginTimeUseSelect() const
{
    return SettingsFile(settingsFile()).get(kLoginTimeUseSelect);
}

int Settings::loginTimeUseMy() const
{
    return SettingsFile(settingsFile()).get(kLoginTimeUseMy);
}

QString Settings::programPath(const QString &kind) const
{
    return SettingsFile(settingsFile()).get(kProgram.name(kind), kProgram.fallback);
}

// The range is checked on reading because setStudentDisplaySize stores any number. Text that is no
// number converts to 0 and so reads as 1 too.
int Settings::studentDisplaySize() const
{
    const int size = SettingsFile(settingsFile()).get(kStudentDisplaySize);
    return size >= kStudentDisplaySize.fallback && size <= kStudentDisplaySizeMax
               ? size
               : kStudentDisplaySize.fallback;
}

// Empty when nobody is logged in or nothing is stored for this teacher. The bytes must be decoded
// with the same codec that setLevelAndSubject encodes with.
QString Settings::level() const
{
    const int userId = loginUserId();
    if (userId < 0)
        return QString();
    const QByteArray bytes =
        SettingsFile(settingsFile()).get(kLevel.name(QString::number(userId)), kLevel.fallback);
    return gbkCodec()->toUnicode(bytes);
}

QString Settings::subject() const
{
    const int userId = loginUserId();
    if (userId < 0)
        return QString();
    const QByteArray bytes =
        SettingsFile(settingsFile()).get(kSubject.name(QString::number(userId)), kSubject.fallback);
    return gbkCodec()->toUnicode(bytes);
}

// Each user, year and group has its own counter: user 7, year 2024, group 12 gives
// "modify_class_tip/user_7_2024_12". A stored 2 becomes 3 and 2 is returned; a stored 3 is
// returned without writing, so a return below 3 means this call was counted.
int Settings::increaseModifyClassTip(int year, int groupId, int userId)
{
    SettingsFile install(installInfoFile());
    const QString name =
        kModifyClassTip.name(QString::number(userId), QString::number(year), QString::number(groupId));
    const int count = install.get(name, kModifyClassTip.fallback);
    if (count < kModifyClassTipMax) {
        install.set(name, count + 1);
        install.sync();
    }
    return count;
}

// Adds to the list without emptying it first. Groups without a name are skipped. An account whose
// password cannot be decrypted is still added, with an empty password, so its name is not lost.
void Settings::loadUsedAccounts(QList<UsedAccount> &accounts) const
{
    SettingsFile file(usedAccountFile());
    const QStringList groups = file.ini().childGroups();
    for (const QString &group : groups) {
        const QString name = file.get(kAccountName.name(group), kAccountName.fallback);
        if (name.isEmpty())
            continue;
        const QString data = file.get(kAccountData.name(group), kAccountData.fallback);
        const QString password = aesDecrypt(data);
        if (password.isEmpty() && !data.isEmpty())
            qWarning().noquote() << "the remembered password of" << name << "cannot be read";
        accounts.append(UsedAccount{name, password});
    }
}

// Shared by the six switch setters. The key is used without filling in places, so its pattern must
// hold no %1. The member is set even when the sync failed, which the log then shows.
void Settings::writeSwitch(const char *key, bool enabled, bool *member)
{
    SettingsFile settings(settingsFile());
    settings.set(QLatin1String(key), enabled);
    settings.sync();
    *member = enabled;
}

void Settings::setDisplayStudentImage(bool enabled)
{
    writeSwitch(kDisplayStudentImage.pattern, enabled, &mDisplayStudentImage);
}

void Settings::setOnlyBadge(bool enabled)
{
    writeSwitch(kOnlyBadge.pattern, enabled, &mOnlyBadge);
    // Sent after file and member are changed, so a slot that calls onlyBadge() sees the new value.
    // It is sent on each call, even when the value stays the same.
    Q_EMIT only_badge_changed(enabled);
}

void Settings::setUseOldVersionExam(bool enabled)
{
    writeSwitch(kUseOldVersionExam.pattern, enabled, &mUseOldVersionExam);
}

void Settings::setPlayBadgeAudio(bool enabled)
{
    writeSwitch(kPlayBadgeAudio.pattern, enabled, &mPlayBadgeAudio);
}

void Settings::setDisplayOrvix(bool enabled)
{
    writeSwitch(kDisplayOrvix.pattern, enabled, &mDisplayOrvix);
}

void Settings::setPlayBadgeAnimation(bool enabled)
{
    writeSwitch(kPlayBadgeAnimation.pattern, enabled, &mPlayBadgeAnimation);
}

bool Settings::setClassInfo(const QString &name, const QString &groupId)
{
    {
        // Name and id change under one lock, so classInfo on another thread sees the old pair or
        // the new one, not a mix. The block ends before the file is written, so a slow disk does
        // not hold up that reader.
        QMutexLocker lock(&mClassLock);
        mClassName = name;
        mGroupId = groupId;
    }
    SettingsFile install(installInfoFile());
    install.set(kInstallName, name);
    install.set(kInstallGroupId, groupId);
    // False means only the file lacks the new class; the members already hold it.
    return install.sync();
}

void Settings::setSchoolId(int id)
{
    mSchoolId = id;
    SettingsFile install(installInfoFile());
    install.set(kInstallSchoolId, id);
    install.sync();
}

void Settings::setSchoolName(const QString &name)
{
    mSchoolName = name;
    SettingsFile install(installInfoFile());
    install.set(kInstallSchoolName, name);
    install.sync();
}

// The keys are written as empty or -1 rather than removed, which the constructor reads back as no
// class without a warning.
bool Settings::clearClassInfo()
{
    {
        QMutexLocker lock(&mClassLock);
        mClassName.clear();
        mGroupId.clear();
    }
    mSchoolName.clear();
    mSchoolId = kInstallSchoolId.fallback;

    SettingsFile install(installInfoFile());
    install.set(kInstallName, QString());
    install.set(kInstallGroupId, QString());
    install.set(kInstallSchoolId, mSchoolId);
    install.set(kInstallSchoolName, QString());
    QSettings &ini = install.ini();
    // Inside the group childKeys gives names without the prefix, such as "user_7_2024_12", and
    // setValue adds it again. The full names above must therefore be written outside the group, or
    // they would land under modify_class_tip.
    ini.beginGroup(QLatin1String(kModifyClassTipGroup));
    const QStringList tips = ini.childKeys();
    for (const QString &tip : tips)
        ini.setValue(tip, 0);
    ini.endGroup();
    return install.sync();
}

// key fills the %1 of both names and must be the one later given to floatActionPos.
void Settings::setFloatActionPos(const QString &key, int x, int y)
{
    SettingsFile settings(settingsFile());
    settings.set(kFloatActionX.name(key), x);
    settings.set(kFloatActionY.name(key), y);
    settings.sync();
}

// The teacher's own key is written while one is logged in, else the shared one, which then also
// serves teachers who have no position of their own. Nothing is checked here; floatPosY drops
// values out of range on reading.
void Settings::setFloatPosY(int y)
{
    SettingsFile settings(settingsFile());
    const int userId = loginUserId();
    settings.set(userId >= 0 ? kUserFloatPosY.name(QString::number(userId)) : kFloatPosY.name(), y);
    settings.sync();
}

void Settings::setLastLoginType(int type)
{
    SettingsFile settings(settingsFile());
    settings.set(kLastLoginType, type);
    settings.sync();
}

void Settings::setLoginTimeUseSelect(int value)
{
    SettingsFile settings(settingsFile());
    settings.set(kLoginTimeUseSelect, value);
    settings.sync();
}

void Settings::setLoginTimeUseMy(int minutes)
{
    SettingsFile settings(settingsFile());
    settings.set(kLoginTimeUseMy, minutes);
    settings.sync();
}

void Settings::setStudentDisplaySize(int size)
{
    SettingsFile settings(settingsFile());
    settings.set(kStudentDisplaySize, size);
    settings.sync();
}

// The paths are set together and synced once, so one result covers them all. Kinds missing from
// the map keep their stored path.
bool Settings::setProgramPaths(const QMap<QString, QString> &pathsByKind)
{
    SettingsFile settings(settingsFile());
    for (auto it = pathsByKind.cbegin(); it != pathsByKind.cend(); ++it)
        settings.set(kProgram.name(it.key()), it.value());
    return settings.sync();
}

void Settings::setLevelAndSubject(const QString &level, const QString &subject)
{
    // Asked once, so level and subject go to the same teacher's keys.
    const int userId = loginUserId();
    if (userId < 0)
        return;
    SettingsFile settings(settingsFile());
    settings.set(kLevel.name(QString::number(userId)), gbkCodec()->fromUnicode(level));
    settings.set(kSubject.name(QString::number(userId)), gbkCodec()->fromUnicode(subject));
    settings.sync();
}

// The order matters: the permissions are narrowed before any account is written.
void Settings::saveUsedAccounts(const QList<UsedAccount> &accounts)
{
    restrictToOwner(usedAccountFile());
    SettingsFile file(usedAccountFile());
    // Without this a shorter list would leave old accounts behind: after five, saving three would
    // keep groups "3" and "4", and loadUsedAccounts would bring them back.
    file.ini().clear();
    const int count = qMin(accounts.size(), kMaxUsedAccounts);
    for (int i = 0; i < count; ++i) {
        const QString group = QString::number(i);
        file.set(kAccountName.name(group), accounts.at(i).name);
        file.set(kAccountData.name(group), aesEncrypt(accounts.at(i).password));
    }
    file.sync();
}
