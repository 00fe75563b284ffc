#pragma once

#include <QString>

// The invoice configuration: read only, and without the list delivery of
// three tiers.
class TNfeConfiguracaoController {
public:
    TNfeConfiguracaoController() = delete;

    static const QString& NomeQualificado();
    static void Register();
};
