#pragma once

#include <QString>

// Whether handing a file to the desktop would start a program rather than show a document: a
// file with an execute permission, a binary or script by its first bytes ("\x7fELF", "#!"), a
// desktop launcher, or a program by its type (shell script, Windows program that Wine would
// start, AppImage). Files that teachers and phones push are opened for viewing only, so such a
// file is never opened; why then names the reason for the log. A path that does not exist, or a
// folder, is no program.
namespace ProgramFile {
bool isProgram(const QString &path, QString *why = nullptr);
} // namespace ProgramFile
