// The phone's command executor over any sequence of the command server's words: plays, closes,
// pages, zooms, exam questions, heartbeats and the operators' own reports of a closed file, in any
// order and with any words, against operators that record what they are asked and, as the real
// ones do, may report their file closed or run the event loop inside a call (where the next
// command of the input arrives). The executor keeps its promises: one entry per path, at most one
// open file of each of its own viewers' kinds, no operator used after it was deleted (the
// sanitizer's part), and none left once everything is closed.
// Input: commands of three bytes (what, which path, how the operator behaves) followed by a word
// up to the next NUL; a path index past the fixed ones takes the word as the path.

#include "fuzzkit.h"

#include "courseware/fileoperator.h"
#include "remote/fileoperatorfactory.h"
#include "remote/msgprocessor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>

#include <functional>

namespace {

using Kind = FileOperatorFactory::Kind;

QSet<const void *> g_live;
// The input's commands still to come: an operator's wait inside a call runs the next of them.
std::function<void()> g_nested;

class WordOperator : public FileOperator
{
public:
    WordOperator(const QString &path, Kind kind) : FileOperator(path), kind(kind) { g_live.insert(this); }
    ~WordOperator() override { g_live.remove(this); }

    const Kind kind;
    // Bits: 1 reports closed from play(), 2 reports closed from close(), 4 waits in play(),
    // 8 waits in close().
    static inline unsigned behaviour = 0;

    bool play() override { return act(4, 1); }
    bool close() override { return act(8, 2); }
    void page_down() override { FUZZ_CHECK(g_live.contains(this)); }
    void page_up() override { FUZZ_CHECK(g_live.contains(this)); }
    void goto_page(int) override { FUZZ_CHECK(g_live.contains(this)); }
    void zoom_in() override { FUZZ_CHECK(g_live.contains(this)); }
    void zoom_out() override { FUZZ_CHECK(g_live.contains(this)); }
    void resume() override { FUZZ_CHECK(g_live.contains(this)); }
    void pause() override { FUZZ_CHECK(g_live.contains(this)); }
    void volume_up() override { FUZZ_CHECK(g_live.contains(this)); }
    void volume_down() override { FUZZ_CHECK(g_live.contains(this)); }
    void fast_forward() override { FUZZ_CHECK(g_live.contains(this)); }
    void fast_backward() override { FUZZ_CHECK(g_live.contains(this)); }

private:
    // As the shell and presentation operators wait for their program: events run, and the next
    // command may come in meanwhile.
    void wait()
    {
        if (g_nested)
            g_nested();
        QCoreApplication::processEvents();
    }

    // Waits first when `waits` is among the behaviour's bits, then reports the file closed when
    // `closes` is.
    bool act(unsigned waits, unsigned closes)
    {
        FUZZ_CHECK(g_live.contains(this));
        const unsigned how = behaviour;
        if (how & waits)
            wait();
        if (how & closes)
            Q_EMIT closed_by_user(path());
        return true;
    }
};

const char *const kPaths[] = {"/d/files/ppt/a.pptx", "/d/files/pdf/b.pdf", "/d/files/pic/c.png",
                              "/d/files/pic/c2.jpg", "/d/files/video/e.mp4", "/d/files/txt/f.txt",
                              "/d/files/word/g.docx", "/d/exam/p.html",     "http://paper.example/q"};
constexpr int kPathCount = int(sizeof(kPaths) / sizeof(kPaths[0]));
const char *const kTypes[] = {"play", "VolumeUp", "VolumeDown", "pause", "ff", "fb", "pagedown", "pageup",
                              "in", "out", "active", "deactive"};
constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));

struct Command
{
    quint8 what = 0;
    quint8 which = 0;
    quint8 how = 0;
    QString word;
};

void checkEntries(const MsgProcessor &executor)
{
    QHash<int, int> ownKinds;
    for (const QString &path : executor.openPaths()) {
        auto *op = static_cast<WordOperator *>(executor.operatorFor(path));
        FUZZ_CHECK(op && g_live.contains(op));
        if (op->kind == Kind::Image || op->kind == Kind::Media || op->kind == Kind::Pdf)
            FUZZ_CHECK(++ownKinds[int(op->kind)] == 1);
    }
}

void run(MsgProcessor &executor, const Command &command)
{
    const QString path =
        command.which < kPathCount ? QString::fromLatin1(kPaths[command.which]) : command.word;
    // Half the words are the protocol's own, so that they reach the operators.
    const QString word = (command.how & 0x80) ? command.word : QString::fromLatin1(kTypes[command.how % kTypeCount]);
    WordOperator::behaviour = command.how & 0x0f;
    switch (command.what % 9) {
    case 0:
        executor.play(path, word);
        break;
    case 1:
        executor.play(path, QStringLiteral("play"));
        break;
    case 2:
        executor.close(path);
        break;
    case 3:
        executor.scroll(path, word);
        break;
    case 4:
        executor.zoom(path, word);
        break;
    case 5:
        executor.examination(path, command.how, word, command.which);
        break;
    case 6:
        executor.heartbeat(word);
        break;
    case 7:
        executor.onClosedByUser(path);
        break;
    default:
        executor.close_all();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    static const bool creators = [] {
        for (Kind kind : {Kind::Presentation, Kind::Document, Kind::Image, Kind::Media, Kind::WebPage, Kind::Pdf,
                          Kind::Shell})
            FileOperatorFactory::setCreator(kind, [kind](const QString &path) { return new WordOperator(path, kind); });
        return true;
    }();
    (void)creators;

    QList<Command> commands;
    size_t at = 0;
    while (at + 3 <= size && commands.size() < 64) {
        Command command;
        command.what = data[at];
        command.which = data[at + 1];
        command.how = data[at + 2];
        at += 3;
        size_t end = at;
        while (end < size && data[end] != 0 && end - at < 256)
            ++end;
        command.word = QString::fromUtf8(reinterpret_cast<const char *>(data + at), int(end - at));
        at = end < size ? end + 1 : end;
        commands << command;
    }

    {
        QPointer<MsgProcessor> executor = new MsgProcessor;
        int next = 0;
        // A wait inside an operator takes the next command, at most a few levels deep.
        int depth = 0;
        g_nested = [&] {
            if (depth >= 3 || next >= commands.size() || !executor)
                return;
            ++depth;
            run(*executor, commands.at(next++));
            --depth;
        };
        while (next < commands.size() && executor) {
            run(*executor, commands.at(next++));
            checkEntries(*executor);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        g_nested = nullptr;
        WordOperator::behaviour = 0;
        executor->close_all();
        FUZZ_CHECK(executor->openPaths().isEmpty());
        delete executor;
    }
    // Every operator is deleted once control is back in the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FUZZ_CHECK(g_live.isEmpty());
    return 0;
}
