/*
 * Defines an install step whose body is empty, doing nothing.
 */
#include "remote/remotehooks.h"

void RemoteHooks::install() {}
