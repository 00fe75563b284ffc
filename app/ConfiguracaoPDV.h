#pragma once

#include <QString>

// The till's own settings file, "QuorPDV.ini" beside the program:
//
//   [Sessao]
//   Camadas=3          3: every call goes to the application server (default); 2: local database
//   ExigirLogin=0      1: the operator logs in before the sale screen opens
//   [Servidor]
//   Host=127.0.0.1     the application server (three tiers)
//   Porta=8080
//   TempoLimite=30     seconds a call waits for the server before it gives up (1 to 600)
//   [Banco]            two tiers only
//   Tipo=SQLite        the database kind; its parameter file "<Tipo>_DBExpress_conn.txt" lies in Pasta
//   Pasta=dados        folder of the parameter file (relative: to the settings file's folder).
//                      For SQLite a missing parameter file is written, naming "QuorPDV.sqlite" there.
//   [VendaEmAndamento] written by the till itself: its open sale (see TVendaEmAndamento)
struct TConfiguracaoPDV {
    int Camadas = 3;
    bool ExigirLogin = false;
    QString Servidor = QStringLiteral("127.0.0.1");
    int Porta = 8080;
    int TempoLimiteSegundos = 30;
    QString Banco = QStringLiteral("SQLite");
    QString PastaDados;
    // The file these settings were read from (its [Fiscal] and [Autorizador] too); the till also
    // keeps its sale in progress there, unless GuardarVendaEmAndamento is off (the demo's run).
    QString Arquivo;
    bool GuardarVendaEmAndamento = true;

    // Reads the file; what it does not name keeps its default. A tier count
    // other than 2 or 3 is refused with EQuorError, so a typing slip never
    // runs the till in a mode that no one chose.
    static TConfiguracaoPDV Ler(const QString& pArquivo);
    // The settings file beside the program.
    static QString ArquivoPadrao();
};
