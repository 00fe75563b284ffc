#pragma once

#include <QString>
#include <optional>

// The sale in progress of this till, kept in the till's own settings file
// ([VendaEmAndamento]) from the moment the server stored its header until it
// is closed. A client that ended in the middle of a sale (killed, crashed,
// switched off) finds it there on its next start and offers to take it back.
// Each till has its own file, so "its open sale" is never another till's.
struct TVendaEmAndamento {
    int Id = 0;
    QString Numero;
    // What the server asks before it hands the sale to a new session
    // (TVendaController::ProvaRetomada of the session that holds it now).
    QString Prova;

    // Written through at once: a process killed the next moment still finds it.
    static void Registrar(const QString& pArquivo, const TVendaEmAndamento& pVenda);
    static std::optional<TVendaEmAndamento> Ler(const QString& pArquivo);
    static void Esquecer(const QString& pArquivo);
};
