#pragma once

#include <QString>

#include "model/DavCabecalhoVO.h"

// Pre-sale documents (DAV). A document is numbered after its id and every
// record carries the MD5 of its own JSON text, taken while its hash field
// holds "0", so that a changed record can be told from the one written here.
// The header's hash is taken over the header as stored, read back whole with
// its items, so that it can be recomputed from the database. Documents are
// never deleted.
class TDAVController {
public:
    TDAVController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Stores the document, numbers it, stores its signed items under it and
    // signs it, in one transaction; the stored header reaches the dataset. On
    // success the header carries its id, number and hash, and each item its
    // id, header, number and hash; on failure the objects are left as they were given.
    static void Insere(TDavCabecalhoVO* pObjeto);
    // Updates the header; signs each item and inserts it (id 0 or less; it
    // takes its new id) or updates it; signs the header; in one transaction.
    // The result is that of the last update. On failure the objects are left as they were given.
    static bool Altera(TDavCabecalhoVO* pObjeto);
    // Always refused.
    static bool Exclui(int pId);

    // The document number: the id in decimal, padded with zeros to ten digits.
    static QString NumeroDav(int pId);
    // The hash of a record: MD5, in lower-case hexadecimal, of its JSON text
    // with the hash field set to "0". The field keeps "0" until the caller stores the result.
    static QString HashRegistro(TDavCabecalhoVO& pCabecalho);
    static QString HashRegistro(TDavDetalheVO& pItem);
};
