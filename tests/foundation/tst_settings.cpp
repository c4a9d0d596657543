/*
 * Checks how Settings keeps the program's settings: which key lands in which file, what a getter
 * gives when the key is missing or out of range, and which values are read once or on every call.
 * Most tests run a setter or write keys directly, then compare the getter, the file and sometimes
 * a second Settings object on the same folder. The id of the logged-in teacher comes from a
 * provider function that all Settings objects share, so the tests steer it through one member.
 * Some values must be in the file before a Settings object is built, because it does not look at
 * them again.
 */
#include "shell/pcclass.h"
#include "foundation/aes.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <thread>

using Getter = std::function<QVariant(const Settings &)>;
using Setter = std::function<void(Settings &)>;
// QVariant carries the test columns, so both function types must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Setter)

namespace {

// Opens a new QSettings object for each call, so the answer comes from the stored keys and not
// from a copy a Settings object holds. A missing key gives an invalid QVariant, which toString()
// turns into an empty string; several tests rely on that to show that a key was not written.
QVariant readIni(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key);
}

// The value is in the file when this returns, so a Settings object built afterwards finds it.
// Called on a file that an existing Settings object already uses, it stands for a change made
// behind that object's back.
void writeIni(const QString &file, const QString &key, const QVariant &value)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

// The size Settings is expected to fall back on without screen keys. It needs a running
// QGuiApplication.
QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

} // namespace

// Apart from instanceUsesTheDataDirectory, each test builds its Settings over a temporary folder
// of its own, so no test sees keys another one left.
class TestSettings : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // What the provider answers: -1 for nobody logged in, anything from 0 up for a teacher. A test
    // may change it while a Settings object lives, and the next call on that object follows it.
    int mUserId = -1;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // The function captures this, so it must be taken out again before the test object goes;
        // cleanupTestCase does so.
        Settings::setLoginUserIdProvider([this] { return mUserId; });
    }
    void cleanupTestCase()
    {
        Settings::setLoginUserIdProvider(nullptr);
        delete mEnv;
    }
    // Runs before every test function and every data row, so a teacher logged in by one row is not
    // still there for the next.
    void init() { mUserId = -1; }

    // The one test on the shared instance: two calls must give the same object, and its files must
    // lie in the data folder TestEnv provides.
    void instanceUsesTheDataDirectory()
    {
        QCOMPARE(Settings::instance(), Settings::instance());
        QCOMPARE(Settings::instance()->settingsFile(), mEnv->dataFile(QStringLiteral("settings.ini")));
        QCOMPARE(Settings::instance()->usedAccountFile(),
                 mEnv->dataFile(QStringLiteral("used_account.conf")));
    }

    // Without a provider Settings must act as if nobody were logged in: the float position goes to
    // the shared key, and level and subject, which exist per teacher, are dropped.
    void noProviderMeansNobodyLoggedIn()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        Settings::setLoginUserIdProvider(nullptr);
        settings.setFloatPosY(40);
        settings.setLevelAndSubject(QStringLiteral("小学"), QStringLiteral("语文"));
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the following tests without a provider.
        Settings::setLoginUserIdProvider([this] { return mUserId; });
        // Comparing the whole key list also catches a key written under a user group by mistake.
        QCOMPARE(QSettings(settings.settingsFile(), QSettings::IniFormat).allKeys(),
                 QStringList{QStringLiteral("setting/float_pos_y")});
    }

    // Each row pairs a getter with the value it must give when neither file exists. Getters that
    // take a fallback, such as floatPosY(123), must hand that same value back.
    void defaultsWithoutFiles_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *name, Getter getter, const QVariant &expected) {
            QTest::newRow(name) << getter << expected;
        };
        row(
            "screenWidth", [](const Settings &s) { return s.screenWidth(); }, screenSize().width());
        // The usable height is the screen height less 40 design units, scaled at the current rate;
        // the expected value uses the same scaledInt so that the row holds at any rate.
        row(
            "usableScreenHeight", [](const Settings &s) { return s.usableScreenHeight(); },
            screenSize().height() - scaledInt(40));
        row(
            "className", [](const Settings &s) { return s.className(); }, QString());
        row(
            "groupId", [](const Settings &s) { return s.groupId(); }, QString());
        row(
            "schoolId", [](const Settings &s) { return s.schoolId(); }, -1);
        row(
            "schoolName", [](const Settings &s) { return s.schoolName(); }, QString());
        row(
            "displayStudentImage", [](const Settings &s) { return s.displayStudentImage(); }, true);
        row(
            "onlyBadge", [](const Settings &s) { return s.onlyBadge(); }, false);
        row(
            "useOldVersionExam", [](const Settings &s) { return s.useOldVersionExam(); }, false);
        row(
            "playBadgeAudio", [](const Settings &s) { return s.playBadgeAudio(); }, true);
        row(
            "displayOrvix", [](const Settings &s) { return s.displayOrvix(); }, true);
        row(
            "playBadgeAnimation", [](const Settings &s) { return s.playBadgeAnimation(); }, true);
        row(
            "floatActionPos", [](const Settings &s) { return s.floatActionPos("badge_float", QPoint(3, 4)); },
            QPoint(3, 4));
        row(
            "floatPosY", [](const Settings &s) { return s.floatPosY(123); }, 123);
        row(
            "lastLoginType", [](const Settings &s) { return s.lastLoginType(); }, 0);
        row(
            "loginTimeUseSelect", [](const Settings &s) { return s.loginTimeUseSelect(); }, 0);
        row(
            "loginTimeUseMy", [](const Settings &s) { return s.loginTimeUseMy(); }, 50);
        row(
            "programPath", [](const Settings &s) { return s.programPath("PPT"); }, QString());
        row(
            "studentDisplaySize", [](const Settings &s) { return s.studentDisplaySize(); }, 1);
        row(
            "level", [](const Settings &s) { return s.level(); }, QString());
        row(
            "subject", [](const Settings &s) { return s.subject(); }, QString());
        row(
            "used accounts",
            [](const Settings &s) {
                // loadUsedAccounts appends to the caller's list, so the getter starts from an
                // empty one and reports how many entries came.
                QList<UsedAccount> accounts;
                s.loadUsedAccounts(accounts);
                return accounts.size();
            },
            0);
    }
    void defaultsWithoutFiles()
    {
        QFETCH(Getter, getter);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        // The folder itself does not exist either, which is the state before the program's first
        // write. Reading must cope with that.
        const Settings settings(dir.path() + QStringLiteral("/not-yet-made"));
        QCOMPARE(getter(settings), expected);
    }

    // Each setter: what lands in the file, what the getter gives, and what a fresh start reads.
    void settersWriteAndSync_data()
    {
        // The columns keys and written belong together by index: written[i] is the text expected
        // under keys[i] in the named file. An empty text stands for a key that is missing or holds
        // nothing.
        QTest::addColumn<int>("userId");
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QVariant>("expected");
        const QString settingsIni = QStringLiteral("settings.ini");
        const QString installInfo = QStringLiteral("install_info.conf");
        const auto row = [](const char *name, int userId, Setter setter, const QString &file,
                            const QStringList &keys, const QStringList &written, Getter getter,
                            const QVariant &expected) {
            QTest::newRow(name) << userId << setter << file << keys << written << getter << expected;
        };

        row(
            "setDisplayStudentImage", -1, [](Settings &s) { s.setDisplayStudentImage(false); }, settingsIni,
            {"answer/display_student_image"}, {"false"},
            [](const Settings &s) { return s.displayStudentImage(); }, false);
        row(
            "setOnlyBadge", -1, [](Settings &s) { s.setOnlyBadge(true); }, settingsIni, {"answer/only_badge"},
            {"true"}, [](const Settings &s) { return s.onlyBadge(); }, true);
        row(
            "setUseOldVersionExam", -1, [](Settings &s) { s.setUseOldVersionExam(true); }, settingsIni,
            {"answer/use_old_version_exam"}, {"true"},
            [](const Settings &s) { return s.useOldVersionExam(); }, true);
        row(
            "setPlayBadgeAudio", -1, [](Settings &s) { s.setPlayBadgeAudio(false); }, settingsIni,
            {"answer/play_badge_audio"}, {"false"}, [](const Settings &s) { return s.playBadgeAudio(); },
            false);
        row(
            "setDisplayOrvix", -1, [](Settings &s) { s.setDisplayOrvix(false); }, settingsIni,
            {"answer/display_orvix"}, {"false"}, [](const Settings &s) { return s.displayOrvix(); }, false);
        row(
            "setPlayBadgeAnimation", -1, [](Settings &s) { s.setPlayBadgeAnimation(false); }, settingsIni,
            {"answer/play_badge_animation"}, {"false"},
            [](const Settings &s) { return s.playBadgeAnimation(); }, false);
        // The class name and id are set through PcClass, which stores them by way of the Settings
        // object it is given; they go to install_info.conf, not to settings.ini.
        row(
            "setClassInfo", -1, [](Settings &s) { PcClass(s).set("三年级二班", "1024", PcClass::AtThePc); }, installInfo,
            {"install/name", "install/groupId"}, {"三年级二班", "1024"},
            [](const Settings &s) {
                return QStringList{s.className(), s.groupId()};
            },
            QStringList{"三年级二班", "1024"});
        row(
            "setSchoolId", -1, [](Settings &s) { s.setSchoolId(42); }, installInfo, {"install/schoolId"},
            {"42"}, [](const Settings &s) { return s.schoolId(); }, 42);
        row(
            "setSchoolName", -1, [](Settings &s) { s.setSchoolName("实验小学"); }, installInfo,
            {"install/schoolName"}, {"实验小学"}, [](const Settings &s) { return s.schoolName(); },
            QStringLiteral("实验小学"));
        row(
            "setFloatActionPos", -1, [](Settings &s) { s.setFloatActionPos("badge_float", 10, 20); },
            settingsIni, {"float_action_badge_float/x", "float_action_badge_float/y"}, {"10", "20"},
            [](const Settings &s) { return s.floatActionPos("badge_float", QPoint(1, 2)); }, QPoint(10, 20));
        // The second key guards against a group made from the id -1: with nobody logged in, 300
        // belongs under setting and nowhere else.
        row(
            "setFloatPosY, nobody logged in", -1, [](Settings &s) { s.setFloatPosY(300); }, settingsIni,
            {"setting/float_pos_y", "setting_user_-1/float_pos_y"}, {"300", ""},
            [](const Settings &s) { return s.floatPosY(5); }, 300);
        // With a teacher logged in the position goes to the teacher's own group, and the shared
        // key stays unwritten, so other teachers do not inherit it.
        row(
            "setFloatPosY, teacher 7", 7, [](Settings &s) { s.setFloatPosY(200); }, settingsIni,
            {"setting_user_7/float_pos_y", "setting/float_pos_y"}, {"200", ""},
            [](const Settings &s) { return s.floatPosY(5); }, 200);
        // Id 0 counts as a logged-in teacher; a test for "greater than 0" in the code would send
        // this value to the shared key.
        row(
            "setFloatPosY, teacher 0", 0, [](Settings &s) { s.setFloatPosY(100); }, settingsIni,
            {"setting_user_0/float_pos_y"}, {"100"}, [](const Settings &s) { return s.floatPosY(5); }, 100);
        row(
            "setLastLoginType", -1, [](Settings &s) { s.setLastLoginType(1); }, settingsIni,
            {"last_login/type"}, {"1"}, [](const Settings &s) { return s.lastLoginType(); }, 1);
        row(
            "setLoginTimeUseSelect", -1, [](Settings &s) { s.setLoginTimeUseSelect(2); }, settingsIni,
            {"login_time_use/select"}, {"2"}, [](const Settings &s) { return s.loginTimeUseSelect(); }, 2);
        row(
            "setLoginTimeUseMy", -1, [](Settings &s) { s.setLoginTimeUseMy(45); }, settingsIni,
            {"login_time_use/my"}, {"45"}, [](const Settings &s) { return s.loginTimeUseMy(); }, 45);
        row(
            "setStudentDisplaySize in range", -1, [](Settings &s) { s.setStudentDisplaySize(4); },
            settingsIni, {"setting/student_display_size"}, {"4"},
            [](const Settings &s) { return s.studentDisplaySize(); }, 4);
        // The setter does not check the range: 9 is stored as it is, and the getter answers 1
        // because 9 lies outside 1 to 5.
        row(
            "setStudentDisplaySize stored unchanged", -1, [](Settings &s) { s.setStudentDisplaySize(9); },
            settingsIni, {"setting/student_display_size"}, {"9"},
            [](const Settings &s) { return s.studentDisplaySize(); }, 1);
        // Fills all four values first, since clearing must reset the school along with the class.
        // The school id is stored as -1, the value that also stands for no school, and the three
        // texts become empty.
        row(
            "clearClassInfo", -1,
            [](Settings &s) {
                PcClass(s).set("一班", "7", PcClass::AtThePc);
                s.setSchoolId(3);
                s.setSchoolName("一中");
                PcClass(s).clear();
            },
            installInfo, {"install/name", "install/groupId", "install/schoolId", "install/schoolName"},
            {"", "", "-1", ""},
            [](const Settings &s) {
                return QVariantList{s.className(), s.groupId(), s.schoolId(), s.schoolName()};
            },
            QVariantList{QString(), QString(), -1, QString()});
    }
    void settersWriteAndSync()
    {
        QFETCH(int, userId);
        QFETCH(Setter, setter);
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, written);
        QFETCH(Getter, getter);
        QFETCH(QVariant, expected);

        // Set before the setter runs, because the setter asks the provider which group to write
        // to.
        mUserId = userId;
        QTemporaryDir dir;
        {
            // This object ends with the block, so the checks below rest on what it stored and not
            // on what it remembers.
            Settings settings(dir.path());
            setter(settings);
            QCOMPARE(getter(settings), expected);
        }
        const QString path = dir.path() + QLatin1Char('/') + file;
        // Compared as text, so it does not matter whether QSettings hands back a bool, a number or
        // the string from the file.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(readIni(path, keys.at(i)).toString(), written.at(i));
        const Settings reopened(dir.path());
        QCOMPARE(getter(reopened), expected);
    }

    // Sizes 1 to 5 are accepted, and whatever else the file holds reads as 1. The rows sit on both
    // edges: 0 and 6 fall back, 1 and 5 are kept.
    void studentDisplaySizeRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("6") << "6" << 1;
        QTest::newRow("-2") << "-2" << 1;
        QTest::newRow("text") << "big" << 1;
    }
    void studentDisplaySizeRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const Settings settings(dir.path());
        // Read on every call: a value written behind the object's back counts at once.
        writeIni(settings.settingsFile(), QStringLiteral("setting/student_display_size"), stored);
        QCOMPARE(settings.studentDisplaySize(), expected);
    }

    // The rows fix the order of the decision. The teacher's value is chosen first if there is one,
    // otherwise the shared one, and only the chosen value is checked against 0 to the screen
    // height.
    void floatPosY_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QVariant>("shared");
        QTest::addColumn<QVariant>("perUser");
        QTest::addColumn<int>("expected");
        // An invalid QVariant means that the key is not written at all, which differs from a
        // stored 0.
        const QVariant none;
        // Screen height 600, caller's default 77, teacher 9.
        QTest::newRow("nothing stored") << -1 << none << none << 77;
        QTest::newRow("shared value") << -1 << QVariant(300) << none << 300;
        // The upper bound is inclusive: 600 is kept on a screen 600 high, while 601 gives the
        // caller's default.
        QTest::newRow("shared at the screen height") << -1 << QVariant(600) << none << 600;
        QTest::newRow("shared above the screen") << -1 << QVariant(601) << none << 77;
        QTest::newRow("shared negative") << -1 << QVariant(-1) << none << 77;
        QTest::newRow("logged out ignores per-user") << -1 << QVariant(300) << QVariant(250) << 300;
        QTest::newRow("teacher's value") << 9 << QVariant(300) << QVariant(250) << 250;
        QTest::newRow("teacher without one takes shared") << 9 << QVariant(300) << none << 300;
        // A teacher's value out of range leads to the caller's default and not to the shared
        // value: 900 is above 600, so the result is 77 although 300 is stored and valid.
        QTest::newRow("teacher's value above the screen") << 9 << QVariant(300) << QVariant(900) << 77;
        QTest::newRow("teacher's value, shared out of range") << 9 << QVariant(900) << QVariant(250) << 250;
        QTest::newRow("shared out of range, no teacher's value") << 9 << QVariant(900) << none << 77;
    }
    void floatPosY()
    {
        QFETCH(int, userId);
        QFETCH(QVariant, shared);
        QFETCH(QVariant, perUser);
        QFETCH(int, expected);

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        // Fixes the upper bound at 600 whatever screen the test runs on. It has to be written
        // before Settings is built, because the screen size is read once.
        writeIni(ini, QStringLiteral("screen/height"), 600);
        if (shared.isValid())
            writeIni(ini, QStringLiteral("setting/float_pos_y"), shared);
        if (perUser.isValid())
            writeIni(ini, QStringLiteral("setting_user_9/float_pos_y"), perUser);
        mUserId = userId;
        const Settings settings(dir.path());
        QCOMPARE(settings.floatPosY(77), expected);
    }

    // The call returns the count from before it and then raises it, up to 3. Five calls therefore
    // give 0, 1, 2, 3, 3, and the file stays at 3.
    void modifyClassTipCountsToThree()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        QList<int> seen;
        for (int i = 0; i < 5; ++i)
            seen << settings.increaseModifyClassTip(2025, 1024, 8);
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 3}));
        QCOMPARE(readIni(settings.installInfoFile(), "modify_class_tip/user_8_2025_1024").toInt(), 3);
        // The count is kept per user, so teacher 9 starts at 0 although teacher 8 has reached 3.
        // In the key the user, the last argument, comes first.
        QCOMPARE(settings.increaseModifyClassTip(2025, 1024, 9), 0);

        // Clearing the class sets the counters of all users back to 0 but keeps their keys, so the
        // next calls count from 0 again.
        PcClass(settings).clear();
        QCOMPARE(readIni(settings.installInfoFile(), "modify_class_tip/user_8_2025_1024").toString(), "0");
        QCOMPARE(readIni(settings.installInfoFile(), "modify_class_tip/user_9_2025_1024").toString(), "0");
        QCOMPARE(settings.increaseModifyClassTip(2025, 1024, 8), 0);
        QCOMPARE(settings.increaseModifyClassTip(2025, 1024, 8), 1);
    }

    // Level and subject exist per teacher, with no shared value to fall back on. The test changes
    // the logged-in id on one living object, which shows that the getters ask for it on each call.
    void levelAndSubjectPerTeacher()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        // With nobody logged in the call must leave no trace, not even an empty group.
        settings.setLevelAndSubject(QStringLiteral("初中"), QStringLiteral("数学"));
        QVERIFY(QSettings(settings.settingsFile(), QSettings::IniFormat).allKeys().isEmpty());
        QCOMPARE(settings.level(), QString());

        mUserId = 12;
        settings.setLevelAndSubject(QStringLiteral("初中"), QStringLiteral("数学"));
        QCOMPARE(settings.level(), QStringLiteral("初中"));
        QCOMPARE(settings.subject(), QStringLiteral("数学"));
        // Stored as GBK bytes, the form the file has always had.
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        // A value stored as a QString would come back from toByteArray() as UTF-8, with three
        // bytes for each of these characters instead of the two of GBK, so this comparison notices
        // a change of the stored form.
        QCOMPARE(readIni(settings.settingsFile(), "setting_user_12/level").toByteArray(),
                 gbk->fromUnicode(QStringLiteral("初中")));
        QCOMPARE(readIni(settings.settingsFile(), "setting_user_12/subject").toByteArray(),
                 gbk->fromUnicode(QStringLiteral("数学")));

        // Another teacher must not see what teacher 12 chose, and neither must the logged-out
        // state.
        mUserId = 13;
        QCOMPARE(settings.level(), QString());
        mUserId = -1;
        QCOMPARE(settings.subject(), QString());
    }

    // Twelve accounts go in and the first ten are kept, in list order, in groups numbered from 0.
    // The caller therefore has to put the accounts worth keeping at the front.
    void usedAccountsKeepTenInOrder()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        QList<UsedAccount> accounts;
        for (int i = 0; i < 12; ++i)
            accounts.append({QStringLiteral("teacher%1").arg(i), QStringLiteral("secret-%1").arg(i)});
        settings.saveUsedAccounts(accounts);

        QSettings ini(settings.usedAccountFile(), QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        for (int i = 0; i < 10; ++i) {
            const QString data = ini.value(QStringLiteral("%1/data").arg(i)).toString();
            QCOMPARE(ini.value(QStringLiteral("%1/name").arg(i)).toString(), accounts.at(i).name);
            QCOMPARE(data, aesEncrypt(accounts.at(i).password));
            // The encrypted text is stored without lower-case letters.
            QCOMPARE(data, data.toUpper());
        }
        // Reads the raw bytes past QSettings, so that a password left in clear text under any key
        // would be found. Every password in the list contains the word searched for.
        QFile raw(settings.usedAccountFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("secret"));

        // Appended after what the list already holds.
        QList<UsedAccount> loaded{{QStringLiteral("kept"), QString()}};
        settings.loadUsedAccounts(loaded);
        // One entry that was there before plus the ten loaded, which is why the loop below
        // compares loaded[i + 1] with accounts[i].
        QCOMPARE(loaded.size(), 11);
        QCOMPARE(loaded.first().name, QStringLiteral("kept"));
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(loaded.at(i + 1).name, accounts.at(i).name);
            QCOMPARE(loaded.at(i + 1).password, accounts.at(i).password);
        }

        // Saving a shorter list leaves nothing of the longer one behind.
        settings.saveUsedAccounts({{QStringLiteral("newest"), QStringLiteral("p1")}});
        QList<UsedAccount> again;
        settings.loadUsedAccounts(again);
        // If the old groups 1 to 9 had stayed in the file, this would be 10.
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().name, QStringLiteral("newest"));
        QCOMPARE(again.first().password, QStringLiteral("p1"));
    }

    // An entry without a name is left out, but the entries after it are still read. One whose
    // password cannot be decrypted, or has none, stays in the list with an empty password, so the
    // name can still be offered.
    void usedAccountsSkipEmptyNamesAndUnreadablePasswords()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        const QString file = settings.usedAccountFile();
        writeIni(file, "0/name", "first");
        writeIni(file, "0/data", aesEncrypt("secret"));
        writeIni(file, "1/name", "");
        writeIni(file, "1/data", aesEncrypt("ghost"));
        writeIni(file, "2/name", "mangled");
        writeIni(file, "2/data", "0CC22BBAB400B2F0");
        writeIni(file, "3/name", "none");

        QList<UsedAccount> loaded;
        settings.loadUsedAccounts(loaded);
        // Four groups were written and group 1 is skipped, so from here on loaded[1] is group 2
        // and loaded[2] is group 3.
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded.at(0).password, QStringLiteral("secret"));
        QCOMPARE(loaded.at(1).name, QStringLiteral("mangled"));
        QCOMPARE(loaded.at(1).password, QString());
        QCOMPARE(loaded.at(2).name, QStringLiteral("none"));
        QCOMPARE(loaded.at(2).password, QString());
    }

    // The account file must be readable and writable by its owner alone, whether saving creates it
    // or finds one with wider permissions.
    void usedAccountFileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsOpen");
        QTest::newRow("new file") << false;
        QTest::newRow("older world-readable file") << true;
    }
    void usedAccountFileIsOwnerOnly()
    {
        QFETCH(bool, existsOpen);
        QTemporaryDir dir;
        Settings settings(dir.path());
        const QString file = settings.usedAccountFile();
        if (existsOpen) {
            writeIni(file, "0/name", "old");
            // Group and others may read the file at this point, so the row passes only if saving
            // narrows the permissions of an existing file.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        settings.saveUsedAccounts({{QStringLiteral("t"), QStringLiteral("p")}});
        // For a file of the current user Qt reports the owner's rights a second time as the User
        // flags, so both sets belong in an exact comparison.
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QCOMPARE(QFile::permissions(file), ownerOnly);
        // Loading must still work after the permissions were narrowed, and the older entry must be
        // gone.
        QList<UsedAccount> loaded;
        settings.loadUsedAccounts(loaded);
        QCOMPARE(loaded.size(), 1);
    }

    // A receiver of the signal may read the setting back from the file, so the write has to come
    // first.
    void onlyBadgeSignalFollowsTheWrite()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        QVariant seenInFile;
        // Sender and receiver live in one thread, so this runs inside setOnlyBadge, at the moment
        // of the signal. Had the signal come before the write, seenInFile would not hold true.
        connect(&settings, &Settings::only_badge_changed, this,
                [&] { seenInFile = readIni(settings.settingsFile(), "answer/only_badge"); });
        QSignalSpy spy(&settings, &Settings::only_badge_changed);
        settings.setOnlyBadge(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toBool(), true);
        QCOMPARE(seenInFile.toString(), QStringLiteral("true"));
        settings.setOnlyBadge(false);
        QCOMPARE(spy.last().first().toBool(), false);
    }

    // The size is taken when the object first needs it and then kept. New keys in the file count
    // only after reloadScreenSize().
    void screenSizeReadOnceAndReloaded()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        writeIni(ini, "screen/width", 1366);
        writeIni(ini, "screen/height", 768);
        Settings settings(dir.path());
        QCOMPARE(settings.screenWidth(), 1366);
        QCOMPARE(settings.usableScreenHeight(), 768 - scaledInt(40));

        // The settings panel writes the size itself and then asks for a reload.
        writeIni(ini, "screen/width", 1920);
        writeIni(ini, "screen/height", 1080);
        // Still the old width although the file already says 1920.
        QCOMPARE(settings.screenWidth(), 1366);
        settings.reloadScreenSize();
        QCOMPARE(settings.screenWidth(), 1920);
        QCOMPARE(settings.usableScreenHeight(), 1080 - scaledInt(40));
    }

    // Unlike keys written from outside, a size set through setScreenSize counts at once, without a
    // reload, and so does its removal.
    void screenSizeWrittenAndRemoved()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        settings.setScreenSize(1366, 768);
        QCOMPARE(readIni(settings.settingsFile(), "screen/width").toInt(), 1366);
        QCOMPARE(readIni(settings.settingsFile(), "screen/height").toInt(), 768);
        QCOMPARE(settings.screenWidth(), 1366);
        QCOMPARE(settings.usableScreenHeight(), 768 - scaledInt(40));

        // Without the keys the primary screen is followed again.
        settings.clearScreenSize();
        QVERIFY(!readIni(settings.settingsFile(), "screen/width").isValid());
        QVERIFY(!readIni(settings.settingsFile(), "screen/height").isValid());
        QCOMPARE(settings.screenWidth(), screenSize().width());
        QCOMPARE(settings.usableScreenHeight(), screenSize().height() - scaledInt(40));
    }

    // These values are kept from the first reading, in contrast to the student display size. The
    // keys are written after the object was built, so it goes on giving the defaults while a new
    // object sees the changes.
    void switchesAreReadOnce()
    {
        QTemporaryDir dir;
        Settings settings(dir.path());
        writeIni(settings.settingsFile(), "answer/play_badge_audio", false);
        writeIni(settings.installInfoFile(), "install/name", "changed");
        // The id has to be there as well: a name without a valid id counts as no class, and the
        // new object below would give an empty name.
        writeIni(settings.installInfoFile(), "install/groupId", "104");
        QCOMPARE(settings.playBadgeAudio(), true);
        QCOMPARE(settings.className(), QString());
        const Settings fresh(dir.path());
        QCOMPARE(fresh.playBadgeAudio(), false);
        QCOMPARE(fresh.className(), QStringLiteral("changed"));
    }

    // What a power cut can leave of install_info.conf: a class is configured only with its id, so
    // that a cut file never starts a lesson under a garbage name with no class behind it.
    void cutInstallInfoConfiguresNoClass_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("groupId");
        // The doubled backslashes put the text \x4e09 into the file, the form in which the INI
        // format writes such characters. The whole file is the counter-example to the damaged ones
        // below.
        QTest::newRow("whole") << QByteArray(
                                      "[install]\nname=\\x4e09\\x5e74\\x7ea7\\x4e00\\x73ed\ngroupId=101\n")
                               << QStringLiteral("三年级一班") << QStringLiteral("101");
        QTest::newRow("cut before the id")
            << QByteArray("[install]\nname=\\x4e09\\x5e74\n") << QString() << QString();
        // The name breaks off in the middle of a multi-byte character, and the id that would
        // follow is missing.
        QTest::newRow("cut inside a name, no id")
            << QByteArray("[install]\nname=\xe4\xb8") << QString() << QString();
        // A stray control byte follows the digit. Taking the leading 1 as the id would be wrong;
        // the name is dropped together with the id.
        QTest::newRow("an id that is no number")
            << QByteArray("[install]\nname=x\ngroupId=1\x01") << QString() << QString();
        QTest::newRow("nothing") << QByteArray() << QString() << QString();
    }
    void cutInstallInfoConfiguresNoClass()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, className);
        QFETCH(QString, groupId);
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("install_info.conf")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Written byte for byte with QFile, because QSettings would not produce a damaged file.
        out.write(file);
        out.close();
        const Settings settings(dir.path());
        QCOMPARE(settings.className(), className);
        QCOMPARE(settings.groupId(), groupId);
    }

    void classInfoAcrossThreads()
    {
        // The discovery server's thread sets the class while the GUI thread reads it.
        QTemporaryDir dir;
        Settings settings(dir.path());
        const QStringList names{QStringLiteral("一班"), QStringLiteral("二班")};
        const QStringList ids{QStringLiteral("1"), QStringLiteral("2")};
        std::atomic<bool> done{false};
        // Alternates between two classes, each with its own name and id. The last round is i =
        // 199, so index 1 must be what remains at the end.
        std::thread writer([&] {
            for (int i = 0; i < 200; ++i)
                PcClass(settings).set(names.at(i % 2), ids.at(i % 2), PcClass::AtThePc);
            done = true;
        });
        // The loop gathers its result here instead of using QVERIFY: a failing QVERIFY would
        // return while the thread is still joinable, and destroying such a std::thread ends the
        // process.
        bool consistent = true;
        while (!done) {
            // Name and id come from two separate calls, between which the writer may set the other
            // class. So each is checked on its own and the pair is not; empty is allowed because
            // the first set may not have happened yet.
            const QString name = settings.className();
            const QString id = settings.groupId();
            consistent =
                consistent && (name.isEmpty() || names.contains(name)) && (id.isEmpty() || ids.contains(id));
        }
        // Must come before the first check that can return from the function.
        writer.join();
        QVERIFY(consistent);
        QCOMPARE(settings.className(), names.at(1));
        QCOMPARE(readIni(settings.installInfoFile(), "install/groupId").toString(), ids.at(1));
    }
};

// Needs the GUI application object that this macro creates, because the primary screen is asked
// for its size.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
