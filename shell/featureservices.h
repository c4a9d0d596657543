#pragma once

class ClassContext;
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

    // The program's own services, for the panel and start-up to hand on (the feature folders
    // take them from what they are given instead).
    static FeatureServices ofProgram();
};
