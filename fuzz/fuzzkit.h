#pragma once

// What the fuzz targets share: one application object for the whole run, Qt's log messages
// silenced (the targets feed broken input on purpose and the readers say so in the log), a check
// that stops the run when a reader breaks a promise of its own, and a reproducible way to cut one
// input into the chunks a peer may send it in.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzkit {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The application object of the run, made on the first call (App: QCoreApplication or a
// subclass). Call it at the start of every input; it costs nothing after the first.
template <class App = QCoreApplication> App &application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static App *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("FUZZ_VERBOSE"))
            qInstallMessageHandler(quietMessages);
        return new App(argc, argv);
    }();
    return *app;
}

[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// Writes the file whole, making its folder; stops the run when it cannot (the rig is broken, not
// the reader).
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("a file of the rig could not be written", __FILE__, __LINE__);
}

// The input split into chunks of 1 to 64 bytes whose sizes follow from `seed`; seed 0 keeps the
// input whole. The same input and seed always give the same chunks.
inline QList<QByteArray> chunks(const QByteArray &data, std::uint8_t seed)
{
    QList<QByteArray> out;
    if (seed == 0) {
        out.append(data);
        return out;
    }
    std::uint32_t state = seed;
    int pos = 0;
    while (pos < data.size()) {
        state = state * 1103515245u + 12345u;
        const int size = int((state >> 16) % 64) + 1;
        out.append(data.mid(pos, size));
        pos += size;
    }
    return out;
}

} // namespace fuzzkit

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fuzzkit::fail(#condition, __FILE__, __LINE__);                                                   \
    } while (false)
