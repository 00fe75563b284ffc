#pragma once

// Registers every VO class by its qualified name. Called once at start-up,
// before any other thread runs; explicit because self-registering statics in a
// static library are dropped by the linker.
void RegisterClasses();
void UnregisterClasses();
