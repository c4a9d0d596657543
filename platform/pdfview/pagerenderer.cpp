#include "platform/pdfview/pagerenderer.h"

#include "common/linereader.h"
#include "platform/installationchange.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>

PageRenderer::PageRenderer(const QString &document, QObject *parent) : QObject(parent), mDocument(document)
{
    mDeadline.setSingleShot(true);
    connect(&mDeadline, &QTimer::timeout, this, &PageRenderer::onDeadline);
    mStale.setSingleShot(true);
    connect(&mStale, &QTimer::timeout, this, &PageRenderer::onStale);
    // Opened at once, by the process: the window goes on meanwhile.
    ensureStarted();
}

PageRenderer::~PageRenderer()
{
    stopProcess();
}

QString PageRenderer::programPath()
{
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<void *>(&PageRenderer::programPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
           QStringLiteral("/answer_pdfpages");
}

void PageRenderer::askSize(int index)
{
    if (!mSizesWanted.contains(index) && !(mBusy.kind == Request::Size && mBusy.index == index))
        mSizesWanted.append(index);
    sendNext();
}

void PageRenderer::render(int index, const QSize &size)
{
    const auto same = [&](const Request &r) {
        return r.kind == Request::Render && r.index == index && r.size == size;
    };
    if (same(mBusy) || same(mRenderWanted))
        return;
    mRenderWanted = {Request::Render, index, size, ++mSerial};
    // The render under way is stale now: it may finish if it is quick, else it is stopped.
    if (mBusy.kind == Request::Render && !mStale.isActive())
        mStale.start(kStaleMs);
    sendNext();
}

bool PageRenderer::isRendering() const
{
    return mBusy.kind == Request::Render || mRenderWanted.kind == Request::Render;
}

void PageRenderer::ensureStarted()
{
    if (mProcess)
        return;
    mProcess = new QProcess(this);
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(mProcess, &QProcess::readyReadStandardOutput, this, &PageRenderer::onOutput);
    connect(mProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PageRenderer::onFinished);
    connect(mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qWarning().noquote() << "PDF view: cannot start" << programPath();
            onFinished();
        }
    });
    mOpenAnswered = false;
    InstallationChange::start(mProcess, "the PDF page helper", programPath(), {mDocument});
    mDeadline.start(kOpenMs);
}

void PageRenderer::sendNext()
{
    if (mBusy.kind != Request::None)
        return;
    if (mSizesWanted.isEmpty() && mRenderWanted.kind == Request::None)
        return;
    ensureStarted();
    if (!mOpenAnswered)
        return;
    if (!mSizesWanted.isEmpty()) {
        mBusy = {Request::Size, mSizesWanted.takeFirst(), QSize(), 0};
        mProcess->write(LineWords::line("size", {QByteArray::number(mBusy.index)}));
    } else {
        mBusy = mRenderWanted;
        mRenderWanted = Request();
        mProcess->write(LineWords::line(
            "render", {QByteArray::number(mBusy.serial), QByteArray::number(mBusy.index),
                       QByteArray::number(mBusy.size.width()), QByteArray::number(mBusy.size.height())}));
    }
    mDeadline.start(kRenderMs);
}

void PageRenderer::onOutput()
{
    mInput += mProcess->readAllStandardOutput();
    for (;;) {
        if (mAwaitBytes > 0) {
            if (mInput.size() < mAwaitBytes)
                return;
            const QList<QByteArray> parts = LineWords::split(mImageHeader);
            const int width = parts.value(3).toInt();
            const int height = parts.value(4).toInt();
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            if (!image.isNull()) {
                for (int y = 0; y < height; ++y)
                    memcpy(image.scanLine(y), mInput.constData() + qint64(y) * width * 4, size_t(width) * 4);
            }
            mInput.remove(0, int(mAwaitBytes));
            mAwaitBytes = 0;
            const Request done = mBusy;
            mBusy = Request();
            mDeadline.stop();
            mStale.stop();
            emit rendered(done.index, done.size, image, false);
            sendNext();
            continue;
        }
        QByteArray line;
        if (!LineWords::takeLine(mInput, &line))
            return;
        handleLine(line);
        if (!mProcess)
            return;
    }
}

void PageRenderer::handleLine(const QByteArray &line)
{
    const QList<QByteArray> parts = LineWords::split(line);
    const QByteArray word = parts.value(0);
    if (word == "open" || word == "fail") {
        mOpenAnswered = true;
        mDeadline.stop();
        if (!mEverOpened) {
            mEverOpened = true;
            emit opened(word == "open" ? parts.value(1).toInt() : 0, parts.value(2) == "1");
        }
        sendNext();
    } else if (word == "size") {
        const Request done = mBusy;
        mBusy = Request();
        mDeadline.stop();
        emit sized(done.index, QSizeF(parts.value(2).toDouble(), parts.value(3).toDouble()));
        sendNext();
    } else if (word == "image") {
        const qint64 bytes = parts.value(5).toLongLong();
        if (bytes != qint64(parts.value(3).toInt()) * parts.value(4).toInt() * 4 || bytes <= 0) {
            qWarning() << "PDF view: the renderer's answer is damaged";
            onFinished();
            return;
        }
        mImageHeader = line;
        mAwaitBytes = bytes;
    } else if (word == "noimage") {
        const Request done = mBusy;
        mBusy = Request();
        mDeadline.stop();
        mStale.stop();
        emit rendered(done.index, done.size, QImage(), false);
        sendNext();
    }
}

void PageRenderer::onDeadline()
{
    const Request late = mBusy;
    mBusy = Request();
    const bool opening = !mOpenAnswered;
    if (opening)
        qWarning().noquote() << "PDF view: the document did not open within" << kOpenMs << "ms:" << mDocument;
    else if (late.kind == Request::Render)
        qWarning().noquote() << QStringLiteral("PDF view: page %1 not drawn within %2 ms, stopped")
                                    .arg(late.index + 1)
                                    .arg(kRenderMs);
    stopProcess();
    if (opening && !mEverOpened) {
        mEverOpened = true;
        emit opened(0, false);
        return;
    }
    if (late.kind == Request::Render)
        emit rendered(late.index, late.size, QImage(), true);
    else if (late.kind == Request::Size)
        emit sized(late.index, QSizeF());
    sendNext();
}

void PageRenderer::onStale()
{
    if (mBusy.kind != Request::Render || mRenderWanted.kind != Request::Render)
        return;
    qInfo().noquote() << "PDF view: stale render stopped, page" << mBusy.index + 1;
    mBusy = Request();
    stopProcess();
    sendNext();
}

void PageRenderer::onFinished()
{
    // The process ended on its own (damaged input it could not survive): what it was doing
    // fails, and the next request starts another.
    const Request lost = mBusy;
    mBusy = Request();
    const bool opening = !mOpenAnswered;
    stopProcess();
    if (opening && !mEverOpened) {
        mEverOpened = true;
        emit opened(0, false);
        return;
    }
    if (lost.kind == Request::Render)
        emit rendered(lost.index, lost.size, QImage(), false);
    else if (lost.kind == Request::Size)
        emit sized(lost.index, QSizeF());
    if (!opening)
        sendNext();
}

void PageRenderer::stopProcess()
{
    mDeadline.stop();
    mStale.stop();
    mInput.clear();
    mAwaitBytes = 0;
    mOpenAnswered = false;
    if (!mProcess)
        return;
    QProcess *process = mProcess;
    mProcess = nullptr;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // Killed, it is gone in a moment; it is not waited for longer.
        process->waitForFinished(500);
    }
    process->deleteLater();
}
