#pragma once

#include <QString>

struct TConfiguracaoPDV;

// One demo sale through the real screens, with no operator: three products,
// the first payment type, the DANFE. Prints the sale's number, total and key,
// the DANFE's path and a screenshot of each screen (written into pPasta).
// Messages and error boxes go to the standard error instead of dialogs.
namespace Demonstracao {
int Executar(const TConfiguracaoPDV& pConfiguracao, const QString& pPasta);
}
