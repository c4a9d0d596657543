/*
 * Passes what is asked of this widget to a page process and turns that process's two signals back
 * into window events. Showing, hiding, raising, retitling and scripts go out through mPage; its
 * loaded signal brings back the address and the load result, and its ended signal normally closes
 * this window too. Closing works from either side, so the close and end handlers can each lead to
 * the other.
 */
#include "courseware/pageprocesswindow.h"

#include "foundation/toastwidget.h"

#include <QDebug>
#include <QEvent>

PageProcessWindow::PageProcessWindow(LocalPageProcess::Kind kind, QWidget *parent)
    : HtmlViewer(parent), mPage(new LocalPageProcess(this, kind))
{
    // The address is stored first, so whatever setLoaded() sets off already reads the new
    // pageUrl().
    connect(mPage, &LocalPageProcess::loaded, this, [this](bool ok, const QUrl &url) {
        mPageUrl = url;
        setLoaded(ok);
    });
    connect(mPage, &LocalPageProcess::ended, this, &PageProcessWindow::onPageEnded);
}

PageProcessWindow::~PageProcessWindow()
{
    // An end signalled during the rest of destruction would otherwise run onPageEnded() on a
    // half-destroyed window.
    disconnect(mPage, nullptr, this, nullptr);
}

QString PageProcessWindow::endText(LocalPageProcess::End end)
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

void PageProcessWindow::showInViewer()
{
    // The qualified calls reach the real widget; plain setVisible(false) would only hide the
    // viewer's window.
    if (QWidget::isVisible()) {
        FileViewer::setVisible(false);
        setVisible(true);
    }
}

void PageProcessWindow::setVisible(bool visible)
{
    // The viewer's window is the one the teacher sees, placed where this one would be.
    if (visible) {
        mPage->place(geometry(), windowState() & Qt::WindowMaximized);
        mPage->show();
    } else {
        mPage->hide();
    }
}

void PageProcessWindow::raiseWindow()
{
    mPage->raise();
}

void PageProcessWindow::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    mPage->run(script, std::move(callback));
}

void PageProcessWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        mPage->setTitle(windowTitle());
    HtmlViewer::changeEvent(event);
}

void PageProcessWindow::closeEvent(QCloseEvent *event)
{
    // Also reached after the viewer ended by itself, through close() in onPageEnded().
    mPage->close();
    HtmlViewer::closeEvent(event);
}

void PageProcessWindow::onPageEnded(LocalPageProcess::End end)
{
    // A question waiting for the page must not wait for it forever.
    setLoaded(true);
    // Closed from here: this window is closing already.
    if (end == LocalPageProcess::End::Closed || keepsWindowAt(end))
        return;
    if (end == LocalPageProcess::End::Replaced) {
        qInfo().noquote() << QStringLiteral("local page closed: another page is shown in its place");
    } else if (end != LocalPageProcess::End::ClosedByTeacher) {
        qWarning().noquote() << QStringLiteral("page viewer ended: ") + endText(end);
        // Has no parent, so it outlasts this window, which closes right after.
        auto *toast = new ToastWidget(endText(end));
        toast->setObjectName(QStringLiteral("localPageEndedToast"));
        toast->showShort(3000);
    }
    // Its window is gone: so is this one, and its operator learns that the page closed.
    close();
}
