#pragma once

class FeaturePanel;
struct FeatureServices;
class QObject;
class QString;
class QWidget;

// What the panel and the settings panel ask of the feature folders' windows besides opening a
// feature. Each is implemented by the folder that owns the windows and provided to the feature
// registry by its install function; while one is missing the panel logs and does without it.

// The badge roster (roster folder). It keeps the roster it opened until the roster deletes itself
// (on logout) or is dropped.
class PanelRoster
{
public:
    virtual ~PanelRoster() = default;
    // Brings back the kept roster or opens a new one on `services` that minimises to `button`
    // (null: none); returns the roster, kept from now on.
    virtual QWidget *open(const FeatureServices &services, QWidget *button) = 0;
    // A student photo has been downloaded from `url`: the kept roster shows it.
    virtual void updatePhoto(const QString &url) = 0;
    // Whether the kept roster is on screen (a minimised or closed roster is not).
    virtual bool visible() const = 0;
    // Closes the kept roster as a logout does and deletes it once control returns to the event
    // loop: its students or teams are out of date. The next open builds a new one.
    virtual void drop() = 0;
};

// The courseware browser (courseware folder).
class CoursewareBrowser
{
public:
    virtual ~CoursewareBrowser() = default;
    // Creates the browser with the panel as parent, working with `services`, its inactivity
    // timer making the panel make way; the panel places, shows, keeps and closes it.
    virtual QWidget *create(FeaturePanel &panel, const FeatureServices &services) = 0;
};

// The class board shown between lessons (courseware folder). It keeps its content fetcher and
// its window.
class ClassBoard
{
public:
    virtual ~ClassBoard() = default;
    // Makes the board content fetcher, a child of the panel, and returns it.
    virtual QObject *createFetcher(FeaturePanel &panel) = 0;
    // Starts (or restarts) the fetcher on the board content of a class.
    virtual void startFetcher(const QString &groupId) = 0;
    // Starts the board's display: its window (made on first need, without parent, connected to
    // the fetcher's updates and, for its next display, to the class-out timer of the cloud client
    // in `services`) is returned.
    virtual QWidget *display(const FeatureServices &services) = 0;
    // Whether the board has a teacher card to show at this moment.
    virtual bool hasTeacherCards() const = 0;
};

// The tools menu (activities folder).
class ToolsMenu
{
public:
    virtual ~ToolsMenu() = default;
    // The menu without parent, working with `services`, a chosen tool hiding the panel; the
    // panel keeps, places, toggles and rebuilds it.
    virtual QWidget *create(FeaturePanel &panel, const FeatureServices &services) = 0;
};

// The class test from exam papers (quiz folder), chosen in the settings instead of the question
// bank.
class PaperClassTest
{
public:
    virtual ~PaperClassTest() = default;
    // The test's processor with the panel as parent, working with `services`, kept for
    // showPaperList; the panel keeps it guarded too and deletes it when another login succeeds.
    virtual QObject *create(FeaturePanel &panel, const FeatureServices &services) = 0;
    // Shows the last made processor's paper list beside the panel, its arrow at screen height y.
    virtual void showPaperList(int y) = 0;
};

// The dialog of the settings panel's "管理小组和座次表" (roster folder).
class TeamSeatManage
{
public:
    virtual ~TeamSeatManage() = default;
    // Asks which team type to manage, as a top-level window without parent (deleted on close),
    // working with `services`.
    virtual void open(const FeatureServices &services) = 0;
};
