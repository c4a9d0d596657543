#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QTimer>

class QProcess;

// The document of a page view, opened and rendered by a process of its own (answer_pdfpages,
// beside the plugin). Nothing of the PDF library runs in the program: a document that takes long
// to open, or a page that takes long to render, holds neither the window nor the program's exit.
// A render past kRenderMs, or one left stale behind a newer request for kStaleMs, is stopped by
// killing the process; the next request starts another.
class PageRenderer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kOpenMs = 15000;
    static constexpr int kRenderMs = 8000;
    static constexpr int kStaleMs = 1000;

    explicit PageRenderer(const QString &document, QObject *parent = nullptr);
    // Kills the process, whatever it is doing.
    ~PageRenderer() override;

    // Where the process's program lies: beside the plugin.
    static QString programPath();

    // Asks for a page's size in points; `sized` answers.
    void askSize(int index);
    // Asks for the page drawn at size pixels; `rendered` answers. A newer render replaces one
    // that has not started.
    void render(int index, const QSize &size);
    // Whether a render is under way or waiting.
    bool isRendering() const;

signals:
    // The document's pages; 0 when it cannot be opened (locked: it asks for a password).
    void opened(int pages, bool locked);
    void sized(int index, const QSizeF &points);
    // A null image when the page could not be drawn; `late` when it was stopped past its time.
    void rendered(int index, const QSize &size, const QImage &image, bool late);

private:
    struct Request
    {
        enum Kind { None, Size, Render } kind = None;
        int index = -1;
        QSize size;
        int serial = 0;
    };
    void ensureStarted();
    void sendNext();
    void onOutput();
    void handleLine(const QByteArray &line);
    void onDeadline();
    void onStale();
    void onFinished();
    void stopProcess();

    QString mDocument;
    QProcess *mProcess = nullptr;
    bool mOpenAnswered = false;
    bool mEverOpened = false;
    QByteArray mInput;
    qint64 mAwaitBytes = 0;
    QByteArray mImageHeader;
    Request mBusy;
    QList<int> mSizesWanted;
    Request mRenderWanted;
    int mSerial = 0;
    QTimer mDeadline;
    QTimer mStale;
};
