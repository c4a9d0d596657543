#pragma once

class FeatureRegistry;

// Adds the classroom activities to the registry for the teacher shell and the folders below.
// main runs install() once, before the teacher panel is built.
class ActivitiesFeatures
{
public:
    static void install(FeatureRegistry &registry);
};
