#pragma once

#include <QString>

// The customers as the till sees them (a database view): the common operations only.
class TViewNfceClienteController {
public:
    TViewNfceClienteController() = delete;

    static const QString& NomeQualificado();
    static void Register();
};
