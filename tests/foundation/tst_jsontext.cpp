// The grammar check in front of Qt's JSON parser: it refuses exactly what is not JSON and
// nothing that Qt's parser reads, so the documents the program gets are the ones it got before.
#include "foundation/jsontext.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

// Holds JsonText against QJsonDocument::fromJson() as the reference. texts() wants the same
// verdict and document from both on hand-written rows, and agreesWithQtOnDamagedReplies() extends
// this to cut and altered fixture files. duplicateNames() covers names repeated within one object,
// where Qt's parser reads each row and the check refuses some. Because of that difference, the
// damaged texts are sorted by their first character and by the reported fault before the verdicts
// are compared.
class TestJsonText : public QObject
{
    Q_OBJECT

    static QByteArrayList fixtures()
    {
        QByteArrayList texts;
        const QDir dir(TestEnv::sourceDir() + QStringLiteral("/tests/support/fixtures/platform"));
        // Sorted by name, so the texts come in the same order in each run. A file that cannot be
        // opened is left out silently; the caller only makes sure that the list is not empty.
        for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                texts << file.readAll();
        }
        return texts;
    }

    // Qt's parser reads only objects and arrays at the top; the check also passes a lone value.
    static bool qtReads(const QByteArray &text)
    {
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        return error.error == QJsonParseError::NoError;
    }

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}")
                                << true;
        QTest::newRow("white space and a byte order mark")
            << QByteArray("\xEF\xBB\xBF \r\n\t[ 1 , -0.5e+3 , 2E-2 ]\n") << true;
        QTest::newRow("escapes and UTF-8")
            << QByteArray("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\", \"班级\"]") << true;
        // Strict JSON forbids raw control characters in strings, but Qt's parser takes them, and
        // the check has to follow Qt.
        QTest::newRow("raw control character in a string") << QByteArray("[\"a\tb\x01\"]") << true;
        QTest::newRow("empty containers") << QByteArray("{\"a\":[],\"b\":{}}") << true;
        QTest::newRow("cut in a string") << QByteArray("[{\"sid\":1,\"sex\":\"ma") << false;
        QTest::newRow("cut after a comma") << QByteArray("{\"a\":1,") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,2,]") << false;
        QTest::newRow("missing colon") << QByteArray("{\"a\" 1}") << false;
        QTest::newRow("name not a string") << QByteArray("{a:1}") << false;
        QTest::newRow("unknown escape, taken for its character") << QByteArray("[\"\\x41\"]") << true;
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]") << false;
        QTest::newRow("leading zero") << QByteArray("[012]") << false;
        QTest::newRow("bare minus") << QByteArray("[-]") << false;
        // Qt's parser accepts a point with no digits after it but not an exponent without digits,
        // hence the opposite results of this row and the next.
        QTest::newRow("fraction without digits") << QByteArray("[1.]") << true;
        QTest::newRow("exponent without digits") << QByteArray("[1e]") << false;
        QTest::newRow("backslash at the end") << QByteArray("[\"\\") << false;
        QTest::newRow("misspelt literal") << QByteArray("[tru]") << false;
        QTest::newRow("garbage after the value") << QByteArray("{} x") << false;
        QTest::newRow("two values") << QByteArray("[1][2]") << false;
        // C0 AF would spell "/", a one-byte character, in two bytes.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xC0\xAF\"]") << false;
        // ED A0 80 would decode to U+D800, which UTF-8 may not encode.
        QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xED\xA0\x80\"]") << false;
        // E7 opens a three-byte sequence, but the closing quote comes after two.
        QTest::newRow("UTF-8 cut") << QByteArray("[\"\xE7\x8F\"]") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        // texts() also asks Qt about this row and the next, so kMaxDepth has to be the very depth
        // at which Qt's parser stops.
        QTest::newRow("nesting at the bound")
            << QByteArray(JsonText::kMaxDepth, '[') + QByteArray(JsonText::kMaxDepth, ']') << true;
        QTest::newRow("nesting past the bound")
            << QByteArray(JsonText::kMaxDepth + 1, '[') + QByteArray(JsonText::kMaxDepth + 1, ']') << false;
        QTest::newRow("deep and cut") << QByteArray(100000, '[') << false;
    }
    // One name twice in an object is refused, though Qt's parser reads it (keeping the last value):
    // Qt loses the memory of the value it replaces. The same name in different objects is fine.
    void duplicateNames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("twice") << QByteArray("{\"a\":1,\"b\":2,\"a\":{\"c\":3}}") << false;
        // The escape 0061 is "a", so names must be compared after decoding, not as raw bytes.
        QTest::newRow("twice, once escaped") << QByteArray("{\"a\":1,\"\\u0061\":2}") << false;
        QTest::newRow("twice in an inner object") << QByteArray("[{\"x\":[{\"k\":1,\"k\":1}]}]") << false;
        // The outer name is still open while the inner object is read, so the names seen have to
        // be kept per object.
        QTest::newRow("in an inner object and its outer one") << QByteArray("{\"a\":{\"a\":1}}") << true;
        QTest::newRow("in two objects of an array") << QByteArray("[{\"a\":1},{\"a\":2}]") << true;
        QTest::newRow("names that differ by case") << QByteArray("{\"a\":1,\"A\":2}") << true;
        // Qt takes a lone surrogate written as an escape for U+FFFD written as it is.
        QTest::newRow("lone surrogate, then U+FFFD")
            << QByteArray("{\"\\ud800\":[\"x\"],\"\xEF\xBF\xBD\":2}") << false;
        QTest::newRow("U+FFFD, then a lone surrogate")
            << QByteArray("{\"a\xEF\xBF\xBD\":[\"x\"],\"a\\udc00\":2}") << false;
        // Two different escapes, yet both names decode to U+FFFD and so are equal.
        QTest::newRow("two lone surrogates") << QByteArray("{\"\\ud800\":[1],\"\\udbff\":2}") << false;
        // D83D and DE00 combine to U+1F600, whose UTF-8 form is F0 9F 98 80.
        QTest::newRow("a pair and its character")
            << QByteArray("{\"\\ud83d\\ude00\":[1],\"\xF0\x9F\x98\x80\":2}") << false;
        // Guards against replacing the halves of a valid pair one by one, which would bring in
        // U+FFFD.
        QTest::newRow("a pair and U+FFFD")
            << QByteArray("{\"\\ud83d\\ude00\":[1],\"\xEF\xBF\xBD\":2}") << true;
    }
    void duplicateNames()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wellFormed);
        // Shows that the syntax is sound, so a refusal below can only be due to the names.
        QVERIFY(qtReads(text));
        QJsonParseError error;
        const QJsonDocument document = JsonText::parse(text, &error);
        QCOMPARE(document.isNull(), !wellFormed);
        if (!wellFormed) {
            QCOMPARE(error.error, QJsonParseError::IllegalValue);
            // agreesWithQtOnDamagedReplies() recognises a repeated name by this pair, IllegalValue
            // at a quote; changing either one means changing both tests.
            QCOMPARE(text.at(error.offset), '"');
        }
    }

    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wellFormed);
        QJsonParseError error;
        const QJsonDocument document = JsonText::parse(text, &error);
        QCOMPARE(JsonText::isWellFormed(text), wellFormed);
        QCOMPARE(error.error == QJsonParseError::NoError, wellFormed);
        // A lone value such as 1 cannot be a row here, since the check passes it and Qt does not.
        QCOMPARE(qtReads(text), wellFormed);
        if (wellFormed)
            QCOMPARE(document, QJsonDocument::fromJson(text));
        else
            QVERIFY(document.isNull());
    }

    // Every fixture of the fake platform cut at every length and with single bytes changed: the
    // check passes exactly the texts Qt's parser reads (top-level objects and arrays), with the
    // same document.
    void agreesWithQtOnDamagedReplies()
    {
        const QByteArrayList texts = fixtures();
        // Without fixtures the loops would compare nothing and the test would pass.
        QVERIFY(!texts.isEmpty());
        // Mostly characters with a role in the grammar. E7 starts a three-byte UTF-8 sequence and
        // so damages the encoding.
        const char replacements[] = {'"', ',', ':', '}', ']', '\\', '0', 'x', '\xE7'};
        int cases = 0;
        for (const QByteArray &whole : texts) {
            QByteArrayList damaged;
            // About 200 cuts per file: 5000 bytes give a step of 25. Below 200 bytes the division
            // yields 0, and qMax keeps the loop moving. The first cut is the empty text.
            for (int n = 0; n <= whole.size(); n += qMax(1, whole.size() / 200))
                damaged << whole.left(n);
            // About 100 positions with nine replacements each, so a file of 5000 bytes gives 900
            // texts.
            for (int i = 0; i < whole.size(); i += qMax(1, whole.size() / 100)) {
                for (const char r : replacements) {
                    QByteArray text = whole;
                    text[i] = r;
                    damaged << text;
                }
            }
            for (const QByteArray &text : qAsConst(damaged)) {
                const bool ours = JsonText::isWellFormed(text);
                const bool qt = qtReads(text);
                const QByteArray trimmed = text.trimmed();
                const bool topContainer = trimmed.startsWith('{') || trimmed.startsWith('[');
                QJsonParseError::ParseError fault = QJsonParseError::NoError;
                int offset = 0;
                // Asked again for the place of the fault; fault stays NoError if the text passes.
                JsonText::isWellFormed(text, &fault, &offset);
                // A damaged name may equal another one of its object: refused, whatever Qt makes of it.
                const bool duplicate = fault == QJsonParseError::IllegalValue && text.at(offset) == '"';
                // An ordinary object or array must get the same verdict from both. For other texts
                // only Qt's refusal is required, as the check may pass a lone value. With a
                // repeated name only the check's refusal counts.
                if (topContainer && !duplicate)
                    QVERIFY2(ours == qt, text.left(200).constData());
                else if (!topContainer)
                    QVERIFY2(!qt, text.left(200).constData());
                else
                    QVERIFY2(!ours, text.left(200).constData());
                // For a lone value Qt's document is null, so parse() must return a null one too.
                if (ours)
                    QCOMPARE(JsonText::parse(text), QJsonDocument::fromJson(text));
                ++cases;
            }
        }
        qInfo("%d damaged texts compared", cases);
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
