#pragma once

#include <QString>

#include "model/DavCabecalhoVO.h"

// Pre-sale documents (DAV). A document is numbered after its id and every
// record carries the MD5 of its own JSON text, taken while its hash field
// holds "0", so that a changed record can be told from the one written here.
// Documents are never deleted.
class TDAVController {
public:
    TDAVController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Stores the document, numbers it, signs it, and stores its items under it,
    // in one transaction; the stored header reaches the dataset. On success the
    // header carries its id, number and hash, and each item its header, number
    // and hash; on failure the objects are left as they were given.
    static void Insere(TDavCabecalhoVO* pObjeto);
    // Signs and updates the header; signs each item and inserts it (id 0 or
    // less) or updates it, in one transaction. The result is that of the last
    // update.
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
