#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
class TMainWindow;

// The calls by which the teacher shell reaches windows of the feature folders above it. Each
// starts empty; a feature folder sets its own through its install function, which main runs
// before the panel is built. While one is empty the shell logs and does without it. Tests set
// them directly.
struct ShellHooks
{
    // ---- Badge roster (feature 6) ----
    // The panel keeps the roster it was given through a guarded pointer: the roster deletes
    // itself on logout.

    // Brings back the roster the panel keeps (`kept`, null when there is none) or opens a new one
    // for the panel; returns the roster the panel keeps from now on.
    inline static std::function<QWidget *(TMainWindow *panel, QWidget *kept)> openBadgeRoster;
    // A student photo has been downloaded from `url`: the roster shows it.
    inline static std::function<void(QWidget *roster, const QString &url)> updateRosterPhoto;
    // Whether the roster is on screen (a minimised or closed roster is not).
    inline static std::function<bool(QWidget *roster)> rosterVisible;
    // Closes the roster as a logout does and deletes it once control returns to the event loop:
    // its students or teams are out of date.
    inline static std::function<void(QWidget *roster)> deleteRosterLater;

    // ---- Team-score panel ----
    // Draws the team-score panel in to its small form whenever the teacher panel slides in.
    inline static std::function<void()> contractTeamScores;
    // Forgets the team-score panel's teams (logout, class change).
    inline static std::function<void()> resetTeamScores;

    // ---- Courseware browser ----
    // Creates the courseware browser with the panel as parent and connects its inactivity timer
    // to the panel's onHide(); the panel places, shows, keeps and closes it.
    inline static std::function<QWidget *(TMainWindow *panel)> createCoursewareBrowser;

    // ---- Class board ----
    // Creates the class-board content fetcher as a child of the panel.
    inline static std::function<QObject *(TMainWindow *panel)> createBoardFetcher;
    // Starts (or restarts) fetching the board content of a class.
    inline static std::function<void(QObject *fetcher, const QString &groupId)> startBoardFetcher;
    // Creates the between-lessons board window without parent, connected to the fetcher's updates,
    // to the panel's onOrvixWinDestroyed() and, for its next_display(int), to the cloud client's
    // resetTimerForClassOut(int); the panel keeps it and starts its display.
    inline static std::function<QWidget *(TMainWindow *panel, QObject *fetcher)> createBoardWindow;
    inline static std::function<void(QWidget *boardWindow)> startBoardDisplay;

    // ---- Feature openers ----
    // Each creates its feature's window and makes the connections to the panel's signals
    // (close_old_win(), close_all(), hide_main()) and slots that the window needs. Those returning
    // a widget return it unshown: the panel places and shows it.

    // 1: attendance, no parent.
    inline static std::function<QWidget *(TMainWindow *panel)> openAttendance;
    // 3: quick question; creates the processor and shows its start window itself.
    inline static std::function<void(TMainWindow *panel)> openQuickQuestion;
    // 4, paper version: creates the class-test processor with the panel as parent; the panel
    // keeps it guarded and deletes it when another login succeeds.
    inline static std::function<QObject *(TMainWindow *panel)> createPaperExam;
    // Shows the processor's paper list beside the panel, its arrow at screen height y.
    inline static std::function<void(QObject *processor, int y)> showPaperList;
    // 4, question-bank version: opens the paper list, which places itself.
    inline static std::function<void(TMainWindow *panel)> openQuestionBankExam;
    // 5: group competition, no parent.
    inline static std::function<QWidget *(TMainWindow *panel)> openGroupCompete;
    // 9: the tools menu, no parent; the panel keeps it, toggles it and rebuilds it.
    inline static std::function<QWidget *(TMainWindow *panel)> createToolsWindow;
    // 10: random roll call in its frame window (deleted on close), no parent.
    inline static std::function<QWidget *(TMainWindow *panel)> openRollCall;

    // ---- Settings panel ----
    // "管理小组和座次表": creates and shows the dialog that asks which team type to manage, as a
    // top-level window without parent (deleted on close); the settings panel then closes.
    inline static std::function<void()> openTeamSeatManage;
};
