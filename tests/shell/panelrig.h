#pragma once

// The teacher panel's tests' common ground, as a base of the test object: the login test's fake
// platform and data directory, and a fake station on loopback that the scripted
// Bluetooth stack reaches at one address. Make mTest in initTestCase, then call startStation().

#include "logintest.h"

#include "fakestation.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "platform/bluetoothstack.h"
#include "scriptedbluetoothstack.h"
#include "station/r2208comunicator.h"

#include <QSettings>
#include <QtTest>

#include <memory>

class PanelRig
{
protected:
    std::unique_ptr<LoginTest> mTest;
    std::unique_ptr<FakeStation> mStation;
    std::shared_ptr<ScriptedBluetoothStack> mStack;

    Settings *settings() const { return Settings::instance(); }
    int s(int v) const { return scaledInt(v); }
    int screenW() const { return settings()->screenWidth(); }
    int screenH() const { return settings()->usableScreenHeight(); }
    R2208Comunicator *link() const { return R2208Comunicator::instance(); }

    // The fake station listening where the Bluetooth stack finds `address`.
    void startStation(const char *address)
    {
        mStation = std::make_unique<FakeStation>();
        QVERIFY(mStation->listen());
        mStack = std::make_shared<ScriptedBluetoothStack>();
        mStack->addStation(QString::fromLatin1(address), mStation->port());
        BluetoothStack::setSystem(mStack);
    }

    // A run on a real screen as the program starts: the login test, the station (named in no
    // settings), the screen's own size (none typed in the settings) and the placement rule.
    void startOnScreen(const char *address)
    {
        mTest = std::make_unique<LoginTest>();
        startStation(address);
        setStationAddress(QString());
        Settings::instance()->reloadScreenSize();
        initScaleRates();
        ScreenPlacement::instance()->install();
    }

    static void endSession() { BluetoothStack::setSystem(nullptr); }

    // The station address the panel's settings name.
    void setStationAddress(const QString &addr)
    {
        QSettings conf(mTest->env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/addr"), addr);
    }

    // The link down, as each test leaves it.
    void disconnectStation()
    {
        link()->disconnectDevice();
        QTRY_COMPARE_WITH_TIMEOUT(link()->connectState() == 2, false, 10000);
    }
};
