/*
 * Turns a feature id into an open window in a fixed order: find the entry, refuse an agent, ask
 * the gate, run the panel's checks, then open and place. Every refusal returns before other
 * windows are closed or the opener runs. The panel's own entries hide registry entries with the
 * same id, except for the class test while the settings do not choose the paper version.
 */
#include "shell/paneldispatch.h"

#include "foundation/askedwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "shell/featureprecheck.h"
#include "shell/opengate.h"
#include "shell/rightedgeplacement.h"
#include "shell/tmainwindow.h"

#include <QDebug>

void PanelDispatch::addOwn(int id, const char *name, FeatureChecks checks, std::function<void()> open)
{
    FeatureEntry entry;
    entry.id = id;
    entry.name = QString::fromLatin1(name);
    entry.checks = checks;
    // The wrapper returns no window, so open() has nothing to move or show for the panel's own
    // features.
    entry.open = [open](const FeatureContext &) -> QWidget * {
        open();
        return nullptr;
    };
    mOwnEntries[id] = std::move(entry);
}

const FeatureEntry *PanelDispatch::entry(int id) const
{
    // The class test is the panel's paper test only while the settings choose it.
    if (id == FeatureId::kClassTest && !mSettings.useOldVersionExam())
        return FeatureRegistry::instance()->find(id);
    // A std::map keeps its elements in place, so the returned pointer stays good when other ids
    // are added.
    const auto own = mOwnEntries.find(id);
    return own != mOwnEntries.end() ? &own->second : FeatureRegistry::instance()->find(id);
}

void PanelDispatch::open(int id)
{
    // Whatever the answer, the teacher is using the panel: it stays out meanwhile.
    mPanel.user_active();
    const FeatureEntry *entry = this->entry(id);
    // An unknown feature counts as teacher-only unless it is the badges, so an agent gets the
    // refusal message rather than just a log line.
    const bool teacherOnly = entry ? entry->checks.teacherOnly : id != FeatureId::kBadges;
    if (teacherOnly && mPanel.agentMode()) {
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"), FeaturePreCheck::agentRefusal());
        return;
    }
    if (!entry) {
        qInfo().noquote() << QStringLiteral("feature %1 not available yet").arg(id);
        return;
    }
    // Updated under us: the feature would load plugins and programs of the new release.
    if (!mGate.mayOpen(QStringLiteral("feature %1").arg(id)))
        return;
    if (!mPanel.checkFeature(id, entry->checks))
        return;
    if (!entry->open) {
        qInfo().noquote() << entry->name + QStringLiteral(" not available yet");
        return;
    }
    // Must come before the opener: a window that connects to this signal while being built, as the
    // settings window does, would otherwise be closed at once.
    if (entry->checks.closesOthers)
        Q_EMIT mPanel.close_old_win();
    QWidget *window = entry->open(mPanel.featureContext());

    const QRect screen = ScreenPlacement::usableArea();
    switch (entry->placement) {
    case FeatureEntry::Placement::Self:
        return;
    case FeatureEntry::Placement::SelfHidingPanel:
        // The panel hides here whether or not a window came back.
        mPanel.onHide();
        return;
    case FeatureEntry::Placement::RightHigh:
        if (window)
            showWindow(window, RightEdgePlacement::high(window->size(), screen));
        break;
    case FeatureEntry::Placement::BottomRight:
        if (window)
            showWindow(window, RightEdgePlacement::bottom(window->size(), screen));
        break;
    }
    // Only the two placements handled by showWindow() get this far; the self-placing ones have
    // returned, as a null window is normal for them.
    if (!window)
        qInfo().noquote() << entry->name + QStringLiteral(" opened no window");
}

void PanelDispatch::showWindow(QWidget *window, const QPoint &at)
{
    // Moved before it is shown, so it does not appear elsewhere first.
    window->move(at);
    AskedWindow::show(window);
    mPanel.onHide();
}
