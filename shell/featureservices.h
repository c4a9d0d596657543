#pragma once

class ClassContext;
class OpenGate;
class PcClass;
class PlatMgr;
class R2208Comunicator;
class ResultUploadLine;
class Settings;
class StudentData;
class TeamScoreBoard;

// The services a feature works with. The program makes each once at start-up; the panel hands
// them to every feature it opens, and a feature hands them on to the windows, controllers and
// flows it makes, which keep a copy: the references stay valid for the program's life.
struct FeatureServices
{
    PlatMgr &platform;
    Settings &settings;
    ClassContext &classContext;
    StudentData &studentData;
    R2208Comunicator &station;
    ResultUploadLine &uploadLine;
    TeamScoreBoard &teamScores;
    // The class this PC is set up for; every change of it goes through here.
    PcClass &pcClass;
    // Asked before anything opens.
    OpenGate &gate;

    // The services as their accessors make them, for tests and benchmarks that build a window
    // on the process's own services. The program builds its set in main() from what it owns;
    // this is defined by the test support only.
    static FeatureServices ofProgram();
};
