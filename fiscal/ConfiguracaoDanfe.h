#pragma once

#include <QString>
#include <QStringList>

// The settings of the process that renders the DANFE: the client's settings
// file in two tiers, the server's in three. The CSC and its id are the
// issuer's secrets: they live only here, in the settings file, and are never
// stored in the database, written to a log or sent to anyone.
struct TConfiguracaoDanfe {
    // The CSC id as the tax authority issued it ("000001"), and the CSC text.
    QString IdCsc;
    QString Csc;
    // 2 or 3 forces that QR code version; 0 follows the state table.
    int VersaoQrCode = 0;
    // Override the state table's addresses when not empty.
    QString UrlQrCode;
    QString UrlConsulta;
    // The technical party responsible for the software (the invoice's
    // infRespTec): CNPJ, contact name, e-mail and phone. Left out of the
    // invoice while none is set.
    QString RespTecCnpj;
    QString RespTecContato;
    QString RespTecEmail;
    QString RespTecFone;
    // The states (UF letters) whose invoices carry it; empty means every state.
    QStringList RespTecUfs;

    // Reads the [Fiscal] group of an INI file: IdCsc, Csc, VersaoQrCode,
    // UrlQrCode, UrlConsulta, RespTecCnpj, RespTecContato, RespTecEmail,
    // RespTecFone and RespTecUfs ("PR,SC,AM"). A missing file gives the defaults.
    static TConfiguracaoDanfe Ler(const QString& pArquivoConfiguracao);
};
