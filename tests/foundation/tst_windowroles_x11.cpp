// Every top-level window of the program names itself to the window manager (WM_WINDOW_ROLE) and a
// window whose size is the program's carries it as both minimum and maximum in its size hints, so a
// session that restores sizes by class and role gives no window another's size.
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/shadowwindow.h"
#include "foundation/windowroles.h"
#include "testwaits.h"

#include <QDialog>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

QByteArray property(xcb_window_t window, const QByteArray &name, xcb_atom_t type, QVector<quint32> *words = nullptr)
{
    xcb_connection_t *conn = QX11Info::connection();
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return {};
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, atom->atom, type, 0, 1024), nullptr);
    free(atom);
    if (!reply)
        return {};
    const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    if (words) {
        words->clear();
        for (int i = 0; i + 4 <= bytes.size(); i += 4)
            words->append(*reinterpret_cast<const quint32 *>(bytes.constData() + i));
    }
    free(reply);
    return bytes;
}

QByteArray roleOf(QWidget *w)
{
    return property(xcb_window_t(w->winId()), "WM_WINDOW_ROLE", XCB_ATOM_STRING);
}

// min w, min h, max w, max h of the size hints, empty when they set none of them.
QVector<quint32> minMaxOf(QWidget *w)
{
    QVector<quint32> hints;
    property(xcb_window_t(w->winId()), "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, &hints);
    if (hints.size() < 9 || (hints.at(0) & (16 | 32)) != (16 | 32))
        return {};
    return {hints.at(5), hints.at(6), hints.at(7), hints.at(8)};
}

} // namespace

class TestWindowRoles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        WindowRoles::install();
    }

    void everyWindowHasARoleAndFixedSizesAreHints()
    {
        // The login window's kind: frameless, its size the program's.
        ShadowWindow login;
        login.setObjectName(QStringLiteral("LoginWindow"));
        login.resize(460, 488);
        // A window with a frame and a fixed size, one the teacher may resize, and a box.
        QDialog fixed;
        fixed.setFixedSize(300, 200);
        QWidget resizable;
        resizable.resize(400, 300);
        login.show();
        fixed.show();
        resizable.show();
        QPointer<AutoTimeoutMessageBox> box =
            AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), QStringLiteral("无法写入"));
        const auto closeBox = qScopeGuard([&] { delete box.data(); });
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QVERIFY(QTest::qWaitForWindowExposed(box.data()));

        QTRY_COMPARE(roleOf(&login), QByteArray("ShadowWindow#LoginWindow"));
        QCOMPARE(roleOf(&fixed), QByteArray("QDialog"));
        QCOMPARE(roleOf(&resizable), QByteArray("QWidget"));
        QCOMPARE(roleOf(box.data()), QByteArray("AutoTimeoutMessageBox"));
        QCOMPARE(minMaxOf(&login), QVector<quint32>({460, 488, 460, 488}));
        QCOMPARE(minMaxOf(&fixed), QVector<quint32>({300, 200, 300, 200}));
        QVERIFY(minMaxOf(&resizable).isEmpty() || minMaxOf(&resizable).at(0) != minMaxOf(&resizable).at(2));

        // The program changes its window's size (the login window's configuration step): the
        // hints follow.
        login.resize(460, 318);
        QTRY_COMPARE(minMaxOf(&login), QVector<quint32>({460, 318, 460, 318}));
        QCOMPARE(roleOf(&login), QByteArray("ShadowWindow#LoginWindow"));
    }
};

QTEST_MAIN(TestWindowRoles)
#include "tst_windowroles_x11.moc"
