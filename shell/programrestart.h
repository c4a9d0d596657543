#pragma once

class UpdaterCommandLine;

// Starts this program again, detached, with the single argument "-r" (any argument makes the new
// instance wait until this one has gone), then ends this one through the seam's quit(). A change
// of the data directory needs it: every path and server was set up from the old directory.
//
// Quits only when the new process started: a failed start is logged and the program keeps
// running, so the classroom is never left without it. Returns whether the new process started.
// The hub and the teacher panel share it.
bool restartProgram(UpdaterCommandLine &seam);
