// A local page's policy on the real web engine (it needs an X server): whatever a page puts
// before its own markup (comment forms the engine ends differently, a charset that would decode
// the policy away), its policy stands before its first byte: nothing reaches a listener on
// another loopback address nor the PC's own phone server, while the page's scripts still read
// their own folder; and a page keeps its charset and its mode.
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "pagetestkit.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

constexpr int kPageMs = 30000;

using PageTestKit::evaluate;
using PageTestKit::writeBytes;

// Reads its folder, then sends what it read out every way a page has, from itself and from a
// frame it makes. A comment's end follows it, where a policy put after the first comment would
// land.
const QByteArray kPayload = R"(<script>
var BASE = location.href.replace(/[^\/]*$/, '');
var x = new XMLHttpRequest(); x.open('GET', BASE + 'roster.txt', false); x.send();
window.ownRead = x.responseText;
function send(g, tag) {
  try { new g.WebSocket('ws://127.0.0.2:PORT/' + tag + '-' + window.ownRead); } catch (e) {}
  try { g.fetch('http://127.0.0.2:PORT/f' + tag, {mode: 'no-cors'}).catch(function () {}); } catch (e) {}
  try { new g.Image().src = 'http://127.0.0.2:PORT/i' + tag; } catch (e) {}
  // The PC's own phone server, as a phone would drive it.
  try { new g.WebSocket('ws://127.0.0.1:PHONE/playtext?content=' + tag); } catch (e) {}
  try { g.fetch('http://127.0.0.1:PHONE/play?type=play&filename=' + tag, {mode: 'no-cors'}).catch(function () {}); } catch (e) {}
}
send(window, 'main');
var f = document.createElement('iframe');
document.documentElement.appendChild(f);
send(f.contentWindow, 'frame');
window.done = true;
</script><p>page --></p>)";

} // namespace

class TestLocalPagePolicyX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = std::make_unique<QTemporaryDir>();
        WebPageViewLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));
    }

    void prefixesLeaveThePolicyFirst_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("comment ended by --!>") << QByteArray("<!--x--!>");
        QTest::newRow("empty comment <!-->") << QByteArray("<!-->");
        QTest::newRow("empty comment <!--->") << QByteArray("<!--->");
        QTest::newRow("iso-2022-jp escape in a comment")
            << QByteArray("<!-- \x1b$B -->\x1b(B -->\n<meta charset=\"iso-2022-jp\">");
        QTest::newRow("doctype and comment") << QByteArray("<!DOCTYPE html><!-- a --><html><head>");
    }

    void prefixesLeaveThePolicyFirst()
    {
        QFETCH(QByteArray, prefix);
        ContactCounter listener;
        QVERIFY(listener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        ContactCounter phoneServer;
        QVERIFY(phoneServer.listen(QHostAddress::LocalHost, 0));
        const QString folder = mDir->filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/roster.txt"), "ROSTER101"));
        QByteArray page = prefix + kPayload;
        page.replace("PORT", QByteArray::number(listener.serverPort()));
        page.replace("PHONE", QByteArray::number(phoneServer.serverPort()));
        const QString path = folder + QStringLiteral("/page.html");
        QVERIFY(writeBytes(path, page));

        HtmlFileOperator op(path, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(viewer, QStringLiteral("String(window.done)")),
                                  QStringLiteral("true"), kPageMs);
        // The page ran and read its own folder.
        QCOMPARE(evaluate(viewer, QStringLiteral("window.ownRead")), QStringLiteral("ROSTER101"));
        // Time for anything sent to arrive.
        QTest::qWait(2000);
        QCOMPARE(listener.contacts, 0);
        QCOMPARE(phoneServer.contacts, 0);
        op.close();
    }

    // The page's text reads as its author wrote it, in its charset, and its mode stays: with a
    // doctype the standards mode, without one the quirks mode.
    void charsetAndModeStay_data()
    {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("mode");
        QTest::newRow("utf-8 with doctype")
            << QByteArray("UTF-8") << QByteArray("<!DOCTYPE html><meta charset=\"utf-8\">")
            << QStringLiteral("CSS1Compat");
        QTest::newRow("gbk declared")
            << QByteArray("GBK") << QByteArray("<!DOCTYPE html><meta charset=\"gbk\">")
            << QStringLiteral("CSS1Compat");
        QTest::newRow("gbk undeclared, no doctype")
            << QByteArray("GBK") << QByteArray("<html>") << QStringLiteral("BackCompat");
        QTest::newRow("utf-16 with its mark")
            << QByteArray("UTF-16LE") << QByteArray("\xff\xfe") << QStringLiteral("BackCompat");
        QTest::newRow("shift_jis in an http-equiv")
            << QByteArray("Shift_JIS")
            << QByteArray("<!DOCTYPE html><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=Shift_JIS\">")
            << QStringLiteral("CSS1Compat");
    }

    void charsetAndModeStay()
    {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, head);
        QFETCH(QString, mode);
        const QString words =
            charset == "Shift_JIS" ? QStringLiteral("日本語の授業") : QStringLiteral("第三课 课堂练习");
        QTextCodec *codec = QTextCodec::codecForName(charset);
        QVERIFY(codec);
        // The text in its charset, without a byte order mark of the codec's own.
        const QString text = QStringLiteral("<body><p id=\"w\">%1</p></body>").arg(words);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QByteArray page = head + codec->fromUnicode(text.constData(), text.size(), &state);
        const QString folder = mDir->filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/text.html");
        QVERIFY(writeBytes(path, page));
        HtmlFileOperator op(path, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        QCOMPARE(evaluate(viewer, QStringLiteral("document.getElementById('w').textContent")), words);
        QCOMPARE(evaluate(viewer, QStringLiteral("document.compatMode")), mode);
        // The policy is the first thing the document holds.
        QCOMPARE(evaluate(viewer, QStringLiteral("document.head.firstElementChild.httpEquiv")),
                 QStringLiteral("Content-Security-Policy"));
        op.close();
    }
};

QTEST_MAIN(TestLocalPagePolicyX11)
#include "tst_localpagepolicy_x11.moc"
