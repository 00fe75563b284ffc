#pragma once

#include <QString>

// The items of a pre-sale document (DAV), for screens that list them. Items
// are written only through their document (TDAVController).
class TDavDetalheController {
public:
    TDavDetalheController() = delete;

    static const QString& NomeQualificado();
    static void Register();
};
