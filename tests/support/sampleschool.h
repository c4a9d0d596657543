#pragma once

class PlatMgr;

// The fake platform's sample school as the program sees it after the login and the class window.

// Logs the cloud client in as the sample teacher and waits for the answer; true when the login
// succeeded within the time.
bool logInSampleTeacher(PlatMgr *mgr, int timeoutMs = 15000);

// The sample class 101 (forty students) chosen as the whole class: its students loaded from the
// platform's student list; false when that list cannot be read.
bool chooseSampleClass();
