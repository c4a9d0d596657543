#pragma once

#include "shell/featureservices.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

class FeaturePanel;
class QWidget;

// The panel's features by the id their tile carries (the platform's menu uses the same ids).
namespace FeatureId {
constexpr int kAttendance = 1;
constexpr int kCourseware = 2;
constexpr int kQuickQuestion = 3;
constexpr int kClassTest = 4;
constexpr int kGroupCompete = 5;
constexpr int kBadges = 6;
constexpr int kSettings = 7;
constexpr int kQuit = 8;
constexpr int kTools = 9;
constexpr int kRollCall = 10;
} // namespace FeatureId

// What an opening feature is given: the panel it opens from and the services it works with.
struct FeatureContext
{
    FeaturePanel &panel;
    FeatureServices services;
};

// What the panel makes sure of before a feature opens, in this order. A check that fails tells
// the teacher why (or starts the station connection or the login the feature waits for, after
// which it opens by itself).
struct FeatureChecks
{
    enum class Login {
        None,
        // Logged in (else the login window) as a teacher unless `teacherOnly` is off, with a
        // chosen class.
        Required,
        // Logged in with a chosen class or, logged out, a class configured in the settings: the
        // feature works from the local roster.
        OrConfiguredClass,
    };

    // Refused to an agent, who may only award badges.
    bool teacherOnly = true;
    // The station is usable and connected.
    bool needsStation = false;
    Login login = Login::None;
    // The class has students; with `needsCards` at least one of them has a card.
    bool needsStudents = false;
    bool needsCards = false;
    // Opening it closes the exclusive feature open before (the panel's close_old_win()).
    bool closesOthers = false;

    // The same checks with one more, to write an entry's checks as one expression.
    FeatureChecks forAgentsToo() const { return with(&FeatureChecks::teacherOnly, false); }
    FeatureChecks station() const { return with(&FeatureChecks::needsStation, true); }
    FeatureChecks loggedIn() const { return with(&FeatureChecks::login, Login::Required); }
    FeatureChecks loggedInOrConfiguredClass() const
    {
        return with(&FeatureChecks::login, Login::OrConfiguredClass);
    }
    FeatureChecks students() const { return with(&FeatureChecks::needsStudents, true); }
    FeatureChecks cards() const { return with(&FeatureChecks::needsCards, true); }
    FeatureChecks exclusive() const { return with(&FeatureChecks::closesOthers, true); }

private:
    template <class T> FeatureChecks with(T FeatureChecks::*field, T value) const
    {
        FeatureChecks checks = *this;
        checks.*field = value;
        return checks;
    }
};

// One feature the panel opens: its checks as data and how it opens.
struct FeatureEntry
{
    // Where the panel puts the window the open function returns.
    enum class Placement {
        // The open function shows what it opens itself; the panel stays.
        Self,
        // The open function shows what it opens itself; the panel makes way.
        SelfHidingPanel,
        // At the right edge (RightEdgePlacement::high); the panel makes way.
        RightHigh,
        // In the usable screen's bottom right corner (RightEdgePlacement::bottom); the panel
        // makes way.
        BottomRight,
    };

    int id = 0;
    // What the log calls it ("quick question").
    QString name;
    FeatureChecks checks;
    Placement placement = Placement::Self;
    // Creates the feature's window and connects it to the panel's signals it follows
    // (close_old_win(), close_all(), hide_main()). Returns the window unshown for the panel to
    // place and show, or null when it shows itself (or has nothing to show).
    std::function<QWidget *(const FeatureContext &context)> open;
};

// The features the panel opens and the typed interfaces by which the lower folders reach the
// folders above them. Each feature folder's install function fills it once at start-up, before
// the panel is built; tests register their own entries and implementations. While a feature or
// an interface is missing, whoever asks for it logs and does without.
class FeatureRegistry
{
public:
    FeatureRegistry();
    ~FeatureRegistry();
    FeatureRegistry(const FeatureRegistry &) = delete;
    FeatureRegistry &operator=(const FeatureRegistry &) = delete;

    static FeatureRegistry *instance();

    // Adds the entry, or replaces the one of the same id.
    void add(FeatureEntry entry);
    void remove(int id);
    const FeatureEntry *find(int id) const;

    // The implementation of the interface I from now on (null: none); the registry owns it.
    template <class I> void provide(std::unique_ptr<I> implementation)
    {
        if (implementation)
            mInterfaces[std::type_index(typeid(I))] = std::shared_ptr<void>(std::move(implementation));
        else
            mInterfaces.erase(std::type_index(typeid(I)));
    }
    // The implementation of I from now on, kept by the caller until it is replaced or removed.
    template <class I> void provideKept(I &implementation)
    {
        mInterfaces[std::type_index(typeid(I))] = std::shared_ptr<void>(&implementation, [](void *) {});
    }
    // The implementation of I, or null while none is provided.
    template <class I> I *get() const
    {
        const auto found = mInterfaces.find(std::type_index(typeid(I)));
        return found == mInterfaces.end() ? nullptr : static_cast<I *>(found->second.get());
    }

    // Forgets every entry and implementation.
    void clear();

private:
    std::map<int, FeatureEntry> mEntries;
    std::map<std::type_index, std::shared_ptr<void>> mInterfaces;
};

// The implementation of I in the process's registry, or null.
template <class I> I *featureInterface()
{
    return FeatureRegistry::instance()->get<I>();
}
