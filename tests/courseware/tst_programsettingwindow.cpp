// The choice of outside programs: what the window writes to settings.ini is what the settings
// read back, and it starts from what is stored.
#include "courseware/programsettingwindow.h"
#include "foundation/settings.h"
#include "testenv.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

class TestProgramSettingWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    // Runs before the first test, so the environment exists by the time a test calls
    // Settings::instance().
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }

    void writesEveryKind()
    {
        const QMap<QString, QString> chosen{
            {QStringLiteral("Word"), QStringLiteral("/opt/office/bin/writer")},
            {QStringLiteral("PPT"), QStringLiteral("/opt/office/bin/impress")},
            {QStringLiteral("Media"), QStringLiteral("/usr/bin/mpv")},
            {QStringLiteral("PDF"), QStringLiteral("/home/teacher/我的程序/pdf viewer")},
            {QStringLiteral("Picture"), QString()},
        };
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // out before the window reads it. With a stored Picture, the empty entry in the map tests
        // clearing a path, not just leaving one unset.
        QSettings(Settings::instance()->settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("program/Picture"), QStringLiteral("/usr/bin/old-viewer"));

        // The test never deletes the window; the QPointer turns null once the window has deleted
        // itself.
        QPointer<ProgramSettingWindow> window = new ProgramSettingWindow(*Settings::instance());
        QCOMPARE(window->pathField(QStringLiteral("Picture"))->text(), QStringLiteral("/usr/bin/old-viewer"));
        for (auto it = chosen.begin(); it != chosen.end(); ++it)
            window->pathField(it.key())->setText(it.value());
        window->show();
        window->findChild<QPushButton *>(QStringLiteral("save"))->click();
        QTRY_VERIFY(window.isNull());

        // Picture must come back empty here, not as /usr/bin/old-viewer.
        for (auto it = chosen.begin(); it != chosen.end(); ++it)
            QCOMPARE(Settings::instance()->programPath(it.key()), it.value());
        // Reads the raw key, which ties the kind "Media" to program/Media in the file.
        QSettings ini(Settings::instance()->settingsFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("program/Media")).toString(), QStringLiteral("/usr/bin/mpv"));
    }

    void cancelWritesNothing()
    {
        // Replaces the Word path stored by the test before, since both use the same settings file.
        QSettings(Settings::instance()->settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("program/Word"), QStringLiteral("/usr/bin/kept"));
        QPointer<ProgramSettingWindow> window = new ProgramSettingWindow(*Settings::instance());
        QCOMPARE(window->pathField(QStringLiteral("Word"))->text(), QStringLiteral("/usr/bin/kept"));
        // The field must differ from the stored path, or an unwanted write on closing would go
        // unnoticed.
        window->pathField(QStringLiteral("Word"))->setText(QStringLiteral("/usr/bin/other"));
        window->show();
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(Settings::instance()->programPath(QStringLiteral("Word")), QStringLiteral("/usr/bin/kept"));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestProgramSettingWindow)
#include "tst_programsettingwindow.moc"
