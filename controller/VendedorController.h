#pragma once

#include <QString>

// The sellers: the common operations only.
class TVendedorController {
public:
    TVendedorController() = delete;

    static const QString& NomeQualificado();
    static void Register();
};
