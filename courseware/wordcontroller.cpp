/*
 * Runs Word through its automation objects, with mApplication standing for the program and
 * mDocument for the one opened document. Create has to succeed before Open does anything, and Open
 * has to yield a document before paging, zooming or activating does; a call made too early simply
 * returns. Windows, views and zoom objects are fetched anew for each command and dropped after it.
 * Close lets the document go and may end Word, which makes room for another Create, and Activate
 * chains all three to recover a document whose window is gone.
 */
#include "courseware/wordcontroller.h"

#include "platform/automationobject.h"
#include "platform/windowcontrol.h"

#include <QDebug>

namespace {

// noquote matters for paths: a quoted QString would show each backslash doubled.
void wordLog(const QString &line)
{
    qInfo().noquote() << line;
}

// The document's zoom object, through its window and view; null at the first one missing.
std::unique_ptr<AutomationObject> documentZoom(AutomationObject *document)
{
    std::unique_ptr<AutomationObject> window = document->subObject(QStringLiteral("ActiveWindow"));
    if (!window)
        return nullptr;
    std::unique_ptr<AutomationObject> view = window->subObject(QStringLiteral("View"));
    if (!view)
        return nullptr;
    return view->subObject(QStringLiteral("Zoom"));
}

} // namespace

WordController::WordController(QObject *parent) : QObject(parent) {}

// Defaulted here rather than in the header, where AutomationObject is only declared: unique_ptr
// needs the full type to delete it.
WordController::~WordController() = default;

bool WordController::isValid() const
{
    return mApplication && !mApplication->isNull();
}

void WordController::Create(QWidget *parent)
{
    Q_UNUSED(parent)
    if (mApplication)
        return;
    // The pointer is kept even when the start failed. The check above then ends every later Create
    // at once, and isValid stays false because the object is null inside.
    mApplication = AutomationObject::create(QStringLiteral("Word.Application"));
    if (mApplication->isNull())
        return;
    // Word started through automation stays hidden until it is told to show itself.
    mApplication->dynamicCall(QStringLiteral("SetVisible(Office::MsoTriState)"), {1});
    mApplication->dynamicCall(QStringLiteral("Activate()"));
    // Minimised and maximised again: Word's window comes to the front, full size.
    mApplication->dynamicCall(QStringLiteral("SetWindowState(WdWindowState)"), {2});
    mApplication->dynamicCall(QStringLiteral("SetWindowState(WdWindowState)"), {1});
}

void WordController::Open(const QString &file)
{
    if (!isValid())
        return;
    // Stored before anything below can fail, so Activate has the path for another attempt.
    // "D:/a/b.docx" is kept as "D:\a\b.docx".
    mPath = file;
    mPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    std::unique_ptr<AutomationObject> documents = mApplication->subObject(QStringLiteral("Documents"));
    if (!documents) {
        wordLog(QStringLiteral("documents is null"));
        return;
    }
    wordLog(QStringLiteral("Open(QString): ") + mPath);
    mDocument = documents->subObject(QStringLiteral("Open(QString)"), {mPath});
    if (!mDocument) {
        wordLog(QStringLiteral("document is null"));
        return;
    }
    // Without a zoom object only the page fit is lost; the document stays open and usable.
    std::unique_ptr<AutomationObject> zoom = documentZoom(mDocument.get());
    if (!zoom)
        return;
    wordLog(QStringLiteral("SetPageFit BestFit"));
    zoom->dynamicCall(QStringLiteral("SetPageFit(WdPageFit)"), {2});
    wordLog(QStringLiteral("word win: %1").arg(WindowControl::activeWindow(), 0, 16));
}

void WordController::Close()
{
    wordLog(QStringLiteral("Close"));
    if (!isValid())
        return;
    if (!mDocument) {
        wordLog(QStringLiteral("mDocument is null"));
        return;
    }
    mDocument->dynamicCall(QStringLiteral("Close()"));
    // Closed and released before the count is read, so the count covers only the other documents:
    // of two open ones 1 is left and Word stays, of one 0 is left and Word quits.
    mDocument.reset();
    std::unique_ptr<AutomationObject> documents = mApplication->subObject(QStringLiteral("Documents"));
    if (!documents) {
        wordLog(QStringLiteral("documents is null"));
        mApplication->dynamicCall(QStringLiteral("Quit()"));
        mApplication.reset();
        return;
    }
    const int count = documents->property(QStringLiteral("Count")).toInt();
    // The presentation controller's wording: the log reads the same for both programs.
    wordLog(QStringLiteral("presentations count: %1").arg(count));
    if (count != 0)
        return; // Word stays for the other documents
    mApplication->dynamicCall(QStringLiteral("Quit()"));
    // Resetting the pointer turns isValid false and lets the next Create start Word again.
    mApplication.reset();
}

void WordController::Activate()
{
    if (!isValid())
        return;
    wordLog(QStringLiteral("WordController:Activate"));
    if (!mDocument)
        return;
    mApplication->dynamicCall(QStringLiteral("Activate()"));
    mDocument->dynamicCall(QStringLiteral("Activate()"));
    // A document that still has a window is brought forward; a null window is the sign that it is
    // gone, and the code below opens it again.
    if (std::unique_ptr<AutomationObject> window = mDocument->subObject(QStringLiteral("ActiveWindow"))) {
        window->dynamicCall(QStringLiteral("SetFocus()"));
        window->dynamicCall(QStringLiteral("SetWindowState(WdWindowState)"), {2});
        window->dynamicCall(QStringLiteral("SetWindowState(WdWindowState)"), {1});
        return;
    }
    wordLog(QStringLiteral("document maybe closed by user, try to reopen it"));
    const QString file = mPath;
    // Close drops the stale document object. If no other document is left it also quits Word and
    // Create starts a new one; otherwise Create returns at once and Open uses the Word already
    // running.
    Close();
    Create(nullptr);
    Open(file);
}

void WordController::PageDown()
{
    scrollPage(true);
}

void WordController::PageUp()
{
    scrollPage(false);
}

void WordController::scrollPage(bool down)
{
    if (!isValid() || !mDocument)
        return;
    // Written with the blank: this is the call Word takes before a scroll.
    mDocument->dynamicCall(QStringLiteral("Activate ()"));
    std::unique_ptr<AutomationObject> window = mDocument->subObject(QStringLiteral("ActiveWindow"));
    if (!window)
        return;
    // (pages down, pages up)
    window->dynamicCall(QStringLiteral("PageScroll(QVariant&, QVariant&)"),
                        down ? QVariantList{1, 0} : QVariantList{0, 1});
}

void WordController::ZoomIn()
{
    zoomBy(kZoomStep);
}

void WordController::ZoomOut()
{
    zoomBy(-kZoomStep);
}

void WordController::zoomBy(int step)
{
    if (!isValid() || !mDocument)
        return;
    std::unique_ptr<AutomationObject> zoom = documentZoom(mDocument.get());
    if (!zoom)
        return;
    // After the page fit the percentage need not be a multiple of the step: 87 goes to 107. A
    // reading of 0 leads to 20 or -20, both below the minimum, so nothing is set.
    const int percentage = zoom->property(QStringLiteral("Percentage")).toInt();
    wordLog(QStringLiteral("Current Percentage is: %1").arg(percentage));
    // A step that would pass a limit is not taken at all: the zoom does not stop at the limit.
    const int next = percentage + step;
    // The limits themselves can be reached: 380 goes to 400, while 390 would become 410 and stays
    // 390; likewise 70 goes to 50, but 60 stays 60.
    if (next > kZoomMax || next < kZoomMin)
        return;
    zoom->dynamicCall(QStringLiteral("SetPercentage(int)"), {next});
}
