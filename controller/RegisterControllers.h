#pragma once

// Registers the nineteen entity controllers by their qualified names, so that
// the two-tier dispatcher and the server find them. Called once at start-up;
// calling it again registers the same classes again, which changes nothing.
void RegisterControllers();
