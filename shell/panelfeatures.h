#pragma once

class QObject;
class QString;
class QWidget;
class TMainWindow;

// What the panel and the settings panel ask of the feature folders' windows besides opening a
// feature. Each is implemented by the folder that owns the windows and provided to the feature
// registry by its install function; while one is missing the panel logs and does without it.

// The badge roster (roster folder). The panel keeps the roster it was given through a guarded
// pointer: the roster deletes itself on logout.
class PanelRoster
{
public:
    virtual ~PanelRoster() = default;
    // Brings back the roster the panel keeps (`kept`, null when there is none) or opens a new one
    // for the panel; returns the roster the panel keeps from now on.
    virtual QWidget *open(TMainWindow &panel, QWidget *kept) = 0;
    // A student photo has been downloaded from `url`: the roster shows it.
    virtual void updatePhoto(QWidget *roster, const QString &url) = 0;
    // Whether the roster is on screen (a minimised or closed roster is not).
    virtual bool visible(QWidget *roster) = 0;
    // Closes the roster as a logout does and deletes it once control returns to the event loop:
    // its students or teams are out of date.
    virtual void deleteLater(QWidget *roster) = 0;
};

// The team-score panel (quiz folder).
class TeamScorePanel
{
public:
    virtual ~TeamScorePanel() = default;
    // Draws it in to its small form (the teacher panel slides in).
    virtual void contract() = 0;
    // Forgets its teams (logout, class change).
    virtual void reset() = 0;
};

// The courseware browser (courseware folder).
class CoursewareBrowser
{
public:
    virtual ~CoursewareBrowser() = default;
    // Creates the browser with the panel as parent, its inactivity timer connected to the
    // panel's onHide(); the panel places, shows, keeps and closes it.
    virtual QWidget *create(TMainWindow &panel) = 0;
};

// The class board shown between lessons (courseware folder).
class ClassBoard
{
public:
    virtual ~ClassBoard() = default;
    // The board content fetcher, a child of the panel.
    virtual QObject *createFetcher(TMainWindow &panel) = 0;
    // Starts (or restarts) fetching the board content of a class.
    virtual void startFetcher(QObject *fetcher, const QString &groupId) = 0;
    // The board window without parent, connected to the fetcher's updates, to the panel's
    // onOrvixWinDestroyed() and, for its next display, to the cloud client's class-out timer;
    // the panel keeps it and starts its display.
    virtual QWidget *createWindow(TMainWindow &panel, QObject *fetcher) = 0;
    virtual void startDisplay(QWidget *window) = 0;
};

// The tools menu (activities folder).
class ToolsMenu
{
public:
    virtual ~ToolsMenu() = default;
    // The menu without parent, a chosen tool hiding the panel; the panel keeps, places, toggles
    // and rebuilds it.
    virtual QWidget *create(TMainWindow &panel) = 0;
};

// The class test from exam papers (quiz folder), chosen in the settings instead of the question
// bank.
class PaperClassTest
{
public:
    virtual ~PaperClassTest() = default;
    // The test's processor with the panel as parent; the panel keeps it guarded and deletes it
    // when another login succeeds.
    virtual QObject *create(TMainWindow &panel) = 0;
    // Shows the processor's paper list beside the panel, its arrow at screen height y.
    virtual void showPaperList(QObject *processor, int y) = 0;
};

// The dialog of the settings panel's "管理小组和座次表" (roster folder).
class TeamSeatManage
{
public:
    virtual ~TeamSeatManage() = default;
    // Asks which team type to manage, as a top-level window without parent (deleted on close).
    virtual void open() = 0;
};
