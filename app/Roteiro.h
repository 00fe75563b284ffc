#pragma once

#include <functional>

class QWidget;

// Runs pAcao once pJanela is on the screen and done loading (no busy cursor). The pickers and the viewer are
// modal: whoever drives the screens without an operator (the demo run, the
// widget tests) arranges the taps before the click that opens them.
namespace Roteiro {
void QuandoVisivel(QWidget* pJanela, std::function<void()> pAcao);
}
