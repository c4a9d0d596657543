/*
 * Lets a test observe and answer the calls made through the rewards and activities interfaces.
 * Each type overrides its interface by forwarding to std::function fields, mostly leaving out the
 * FeatureServices argument, which the fields do not take. A test calls provide() first and then
 * assigns fields on the returned reference. An override looks at its field only when it is called,
 * so a field can be set, replaced or emptied between calls.
 */
#pragma once

// Stand-ins for what the folders above the roster provide it: each call goes to the function a
// test set for it; a call without one does nothing and opens nothing. provide() hands a stand-in
// to the feature registry and returns it for the test to fill in.

#include "roster/rosteractivities.h"
#include "roster/rosterrewards.h"
#include "shell/featureregistry.h"

#include <functional>
#include <memory>

struct TestRosterRewards : RosterRewards
{
    std::function<void(StudentMainWindow *roster, const QList<int> &students, QWidget *panel)>
        studentBadgePicker;
    std::function<void(StudentMainWindow *roster, const QList<Team> &teams, QWidget *panel)> teamBadgePicker;
    std::function<QWidget *(StudentMainWindow *roster, int width, int height)> badgeHistory;
    std::function<void()> petRules;
    std::function<RosterPetPage *(StudentMainWindow *roster, QWidget *panel)> petPage;

    static TestRosterRewards &provide()
    {
        auto rewards = std::make_unique<TestRosterRewards>();
        // Taken before the move, which leaves the unique_ptr null. The object itself stays at the
        // same address, so the reference holds for as long as the pointer's new owner keeps the
        // object.
        TestRosterRewards &kept = *rewards;
        FeatureRegistry::instance()->provide<RosterRewards>(std::move(rewards));
        return kept;
    }

    void openStudentBadgePicker(StudentMainWindow *roster, const QList<int> &students,
                                QWidget *panel) override
    {
        if (studentBadgePicker)
            studentBadgePicker(roster, students, panel);
    }
    void openTeamBadgePicker(StudentMainWindow *roster, const QList<Team> &teams, QWidget *panel) override
    {
        if (teamBadgePicker)
            teamBadgePicker(roster, teams, panel);
    }
    QWidget *openBadgeHistory(StudentMainWindow *roster, int width, int height) override
    {
        // An empty std::function tests false, so without one the caller gets a null widget and
        // must cope with it.
        return badgeHistory ? badgeHistory(roster, width, height) : nullptr;
    }
    // This call and openScoreHelp have no field behind them, so a test cannot observe them here.
    void openBadgeLimit(const FeatureServices &, QWidget *) override {}
    void openScoreHelp(const FeatureServices &, bool, QWidget *) override {}
    void openPetRules(const FeatureServices &) override
    {
        if (petRules)
            petRules();
    }
    RosterPetPage *createPetPage(StudentMainWindow *roster, QWidget *panel) override
    {
        return petPage ? petPage(roster, panel) : nullptr;
    }
};

struct TestRosterActivities : RosterActivities
{
    // The function receives `closed` and has to call it itself to report the list as closed. With
    // no function set, `closed` is dropped uncalled.
    std::function<QWidget *(int board, int height, std::function<void()> closed)> topList;
    std::function<QWidget *(int type, QWidget *panel, std::function<void(QList<int>)> students,
                            std::function<void(QList<Team>)> teams)>
        rollCall;
    std::function<QWidget *(QWidget *panel, std::function<void(QList<int>)> students)> shakePick;

    static TestRosterActivities &provide()
    {
        auto activities = std::make_unique<TestRosterActivities>();
        TestRosterActivities &kept = *activities;
        FeatureRegistry::instance()->provide<RosterActivities>(std::move(activities));
        return kept;
    }

    QWidget *openTopList(const FeatureServices &, int board, int height,
                         std::function<void()> closed) override
    {
        return topList ? topList(board, height, std::move(closed)) : nullptr;
    }
    QWidget *openRollCall(const FeatureServices &, int type, QWidget *panel,
                          std::function<void(QList<int>)> students,
                          std::function<void(QList<Team>)> teams) override
    {
        // Both callbacks are moved on, so the test's function owns them and can keep them to
        // deliver a pick later, as students or as teams.
        return rollCall ? rollCall(type, panel, std::move(students), std::move(teams)) : nullptr;
    }
    QWidget *openShakePick(const FeatureServices &, QWidget *panel,
                           std::function<void(QList<int>)> students) override
    {
        return shakePick ? shakePick(panel, std::move(students)) : nullptr;
    }
};
