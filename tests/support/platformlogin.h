#pragma once

class PlatMgr;

// Logs the cloud client in as the fake platform's sample teacher and waits for the answer; true
// when the login succeeded within the time.
bool logInSampleTeacher(PlatMgr *mgr, int timeoutMs = 15000);
