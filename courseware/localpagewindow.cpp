#include "courseware/localpagewindow.h"

#include "foundation/toastwidget.h"

#include <QDebug>
#include <QEvent>

LocalPageWindow::LocalPageWindow(QWidget *parent) : HtmlViewer(parent), mPage(new LocalPageProcess(this))
{
    connect(mPage, &LocalPageProcess::loaded, this, [this](bool ok, const QUrl &url) {
        mLocalUrl = url;
        setLoaded(ok);
    });
    connect(mPage, &LocalPageProcess::ended, this, &LocalPageWindow::onPageEnded);
}

LocalPageWindow::~LocalPageWindow()
{
    disconnect(mPage, nullptr, this, nullptr);
}

QString LocalPageWindow::endText(LocalPageProcess::End end)
{
    switch (end) {
    case LocalPageProcess::End::OverMemory:
        return QStringLiteral("网页占用内存过多，已关闭");
    case LocalPageProcess::End::Unresponsive:
        return QStringLiteral("网页无响应，已关闭");
    case LocalPageProcess::End::Crashed:
        return QStringLiteral("网页意外关闭");
    case LocalPageProcess::End::RendererGone:
        return QStringLiteral("网页已停止运行，已关闭");
    default:
        return QStringLiteral("无法安全显示此网页");
    }
}

void LocalPageWindow::loadUrl(const QString &path)
{
    startLoad();
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    if (!urlFor(path).isLocalFile()) {
        qWarning().noquote() << QStringLiteral("address not shown in a viewer of local pages: ") + path;
        setLoaded(false);
        return;
    }
    // Its title follows this window's already (changeEvent).
    mPage->open(path);
    // Shown before it knew what it shows: the viewer's window takes its place.
    if (QWidget::isVisible()) {
        FileViewer::setVisible(false);
        setVisible(true);
    }
}

void LocalPageWindow::setVisible(bool visible)
{
    // The viewer's window is the one the teacher sees, placed where this one would be.
    if (visible) {
        mPage->place(geometry(), windowState() & Qt::WindowMaximized);
        mPage->show();
    } else {
        mPage->hide();
    }
}

void LocalPageWindow::raiseWindow()
{
    mPage->raise();
}

void LocalPageWindow::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    mPage->run(script, std::move(callback));
}

void LocalPageWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        mPage->setTitle(windowTitle());
    HtmlViewer::changeEvent(event);
}

void LocalPageWindow::closeEvent(QCloseEvent *event)
{
    mPage->close();
    HtmlViewer::closeEvent(event);
}

void LocalPageWindow::onPageEnded(LocalPageProcess::End end)
{
    // A question waiting for the page must not wait for it forever.
    setLoaded(true);
    // Closed from here: this window is closing already.
    if (end == LocalPageProcess::End::Closed)
        return;
    if (end == LocalPageProcess::End::Replaced) {
        qInfo().noquote() << QStringLiteral("local page closed: another page is shown in its place");
    } else if (end != LocalPageProcess::End::ClosedByTeacher) {
        qWarning().noquote() << QStringLiteral("local page viewer ended: ") + endText(end);
        auto *toast = new ToastWidget(endText(end));
        toast->setObjectName(QStringLiteral("localPageEndedToast"));
        toast->showShort(3000);
    }
    // Its window is gone: so is this one, and its operator learns that the page closed.
    close();
}
