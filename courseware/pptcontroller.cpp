#include "courseware/pptcontroller.h"

#include "platform/automationobject.h"

#include <QDebug>

namespace {

// The one PowerPoint of the process. Once made it stays, even as a null object, until Close
// finds PowerPoint gone or quits it.
std::unique_ptr<AutomationObject> &sharedPowerPoint()
{
    static std::unique_ptr<AutomationObject> application;
    return application;
}

void pptLog(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

PPTController::PPTController(QObject *parent) : QObject(parent) {}

PPTController::~PPTController() = default;

bool PPTController::isValid()
{
    const std::unique_ptr<AutomationObject> &app = sharedPowerPoint();
    return app && !app->isNull();
}

void PPTController::resetApplication()
{
    sharedPowerPoint().reset();
}

void PPTController::Create(QWidget *parent)
{
    Q_UNUSED(parent)
    std::unique_ptr<AutomationObject> &app = sharedPowerPoint();
    if (app) {
        pptLog(QStringLiteral("CreateApp Active: %1").arg(app->property(QStringLiteral("Active")).toInt()));
        return;
    }
    app = AutomationObject::create(QStringLiteral("PowerPoint.Application"));
    if (app->isNull())
        return;
    app->dynamicCall(QStringLiteral("SetVisible(Office::MsoTriState)"), {1});
    app->dynamicCall(QStringLiteral("SetWindowState(PpWindowState)"), {3});
}

void PPTController::Open(const QString &file)
{
    if (!isValid())
        return;
    mPath = file;
    mPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    std::unique_ptr<AutomationObject> presentations =
        sharedPowerPoint()->subObject(QStringLiteral("Presentations"));
    if (!presentations)
        return;
    pptLog(QStringLiteral("Open: ") + mPath);
    // Not read-only, not untitled, with a window.
    mPresentation = presentations->subObject(
        QStringLiteral("Open(QString, Office::MsoTriState, Office::MsoTriState, Office::MsoTriState)"),
        {mPath, 0, 0, 1});
    if (!mPresentation) {
        pptLog(QStringLiteral("mPresentation is null"));
        return;
    }
    std::unique_ptr<AutomationObject> settings =
        mPresentation->subObject(QStringLiteral("SlideShowSettings"));
    if (!settings) {
        pptLog(QStringLiteral("slideShowSettings is null"));
        return;
    }
    settings->dynamicCall(QStringLiteral("Run()"));
}

void PPTController::Close()
{
    pptLog(QStringLiteral("Close"));
    if (!isValid())
        return;
    if (mPresentation)
        mPresentation->dynamicCall(QStringLiteral("Close()"));
    mPresentation.reset();
    std::unique_ptr<AutomationObject> &app = sharedPowerPoint();
    std::unique_ptr<AutomationObject> presentations = app->subObject(QStringLiteral("Presentations"));
    if (!presentations) {
        pptLog(QStringLiteral("presentations is null"));
        app.reset();
        return;
    }
    const int count = presentations->property(QStringLiteral("Count")).toInt();
    pptLog(QStringLiteral("presentations count: %1").arg(count));
    if (count != 0)
        return; // PowerPoint stays for the other presentations
    app->dynamicCall(QStringLiteral("SetWindowState(PpWindowState)"), {2});
    app->dynamicCall(QStringLiteral("Quit()"));
    app.reset();
}

void PPTController::reopen()
{
    pptLog(QStringLiteral("slideShowSettings is null"));
    pptLog(QStringLiteral("PPT maybe closed by user, try to reopen it"));
    // Open takes the path as it stands; it is already written the way PowerPoint wants it.
    const QString file = mPath;
    Close();
    Create(nullptr);
    Open(file);
}

bool PPTController::selectedSlide(int *slide)
{
    std::unique_ptr<AutomationObject> window = sharedPowerPoint()->subObject(QStringLiteral("ActiveWindow"));
    if (!window)
        return false;
    std::unique_ptr<AutomationObject> selection = window->subObject(QStringLiteral("Selection"));
    if (!selection)
        return false;
    std::unique_ptr<AutomationObject> range = selection->subObject(QStringLiteral("SlideRange"));
    if (!range)
        return false;
    *slide = range->property(QStringLiteral("SlideNumber")).toInt();
    pptLog(QStringLiteral("SlideNumber: %1").arg(*slide));
    return true;
}

void PPTController::Play()
{
    if (!isValid())
        return;
    pptLog(QStringLiteral("Play"));
    if (!mPresentation) {
        pptLog(QStringLiteral("mPresentation is null"));
        return;
    }
    std::unique_ptr<AutomationObject> settings =
        mPresentation->subObject(QStringLiteral("SlideShowSettings"));
    if (!settings) {
        reopen();
        return;
    }
    int slide = 0;
    if (!selectedSlide(&slide))
        return;
    settings->dynamicCall(QStringLiteral("Run()"));
    if (std::unique_ptr<AutomationObject> view = showView())
        view->dynamicCall(QStringLiteral("GoToSlide(int)"), {slide});
}

void PPTController::goToPage(int slide)
{
    if (!isValid())
        return;
    pptLog(QStringLiteral("goToPage: %1").arg(slide));
    if (!mPresentation) {
        pptLog(QStringLiteral("mPresentation is null"));
        return;
    }
    if (!mPresentation->subObject(QStringLiteral("SlideShowSettings"))) {
        reopen(); // the new show starts at its first slide
        return;
    }
    if (std::unique_ptr<AutomationObject> view = showView())
        view->dynamicCall(QStringLiteral("GoToSlide(int)"), {slide});
}

void PPTController::Pause()
{
    pptLog(QStringLiteral("Pause"));
    // Ends the show; Play starts it again at the slide then selected in the normal window.
    if (std::unique_ptr<AutomationObject> view = showView())
        view->dynamicCall(QStringLiteral("Exit()"));
}

std::unique_ptr<AutomationObject> PPTController::showView()
{
    if (!mPresentation) {
        pptLog(QStringLiteral("mPresentation is null"));
        return nullptr;
    }
    std::unique_ptr<AutomationObject> window = mPresentation->subObject(QStringLiteral("SlideShowWindow"));
    if (!window) {
        pptLog(QStringLiteral("slideShowWindow is null"));
        return nullptr;
    }
    return window->subObject(QStringLiteral("View"));
}

void PPTController::NextPage()
{
    pptLog(QStringLiteral("NextPage"));
    turnSlide(true);
}

void PPTController::PrevPage()
{
    pptLog(QStringLiteral("PrevPage"));
    turnSlide(false);
}

void PPTController::turnSlide(bool forward)
{
    if (!mPresentation) {
        pptLog(QStringLiteral("mPresentation is null"));
        return;
    }
    if (std::unique_ptr<AutomationObject> window =
            mPresentation->subObject(QStringLiteral("SlideShowWindow"))) {
        if (std::unique_ptr<AutomationObject> view = window->subObject(QStringLiteral("View")))
            view->dynamicCall(forward ? QStringLiteral("Next()") : QStringLiteral("Previous()"));
        return;
    }
    // No show running: move the selection in the normal window instead.
    pptLog(QStringLiteral("slideShowWindow is null"));
    if (!isValid())
        return;
    int slide = 0;
    if (!selectedSlide(&slide))
        return;
    std::unique_ptr<AutomationObject> slides = mPresentation->subObject(QStringLiteral("Slides"));
    if (!slides)
        return;
    const bool canMove = forward ? slide < slides->property(QStringLiteral("Count")).toInt() : slide > 1;
    if (!canMove)
        return;
    std::unique_ptr<AutomationObject> item =
        slides->subObject(QStringLiteral("Item(QVariant)"), {forward ? slide + 1 : slide - 1});
    if (!item) {
        pptLog(QStringLiteral("Slide is null"));
        return;
    }
    item->dynamicCall(QStringLiteral("Select()"));
}
