#pragma once

#include <QString>

// Whether the program's file was replaced while it runs: an update made by another account, or a
// package upgraded by the administrator. The plugins and helper programs beside it then belong to
// another release, and loading them fails in ways that tell the teacher nothing: the program says
// so and asks for a restart instead.
namespace InstallationChange {
// `programFile`: where the program was started from (its folder's "Answer"). True when that file
// is gone or is no longer the file this process runs.
bool happened(const QString &programFile);
// The same for this program.
bool happened();
// What the teacher is told.
QString restartText();
} // namespace InstallationChange
