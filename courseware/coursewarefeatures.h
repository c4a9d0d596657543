#pragma once

class FeatureRegistry;

// Provides the teacher shell the courseware browser and the class board through the feature
// registry. main runs install() once, before the teacher panel is built.
class CoursewareFeatures
{
public:
    static void install(FeatureRegistry &registry);
};
