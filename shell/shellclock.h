#pragma once

#include <QDate>

#include <functional>

// The date the shell's requests name as "today" (timetable, badge counts, team points). Tests set
// a fixed day so that what goes over the wire does not depend on when they run.
namespace ShellClock {
QDate today();
// An empty function restores the system's date.
void setSource(std::function<QDate()> source);
} // namespace ShellClock
