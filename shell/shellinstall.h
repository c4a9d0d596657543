#pragma once

// Sets the hooks through which the subsystems below the shell open the shell's windows (the cloud
// client's login window for an invalid session). Called once by main before the panel exists.
struct FeatureServices;
void installShell(const FeatureServices &services);
