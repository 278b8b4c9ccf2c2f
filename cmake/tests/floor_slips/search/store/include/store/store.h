/*
 * Declares the bottom of the call chain, on which walk_step() and the launcher's main both build.
 */
#pragma once
int stored();
