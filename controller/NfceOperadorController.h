#pragma once

#include <QString>
#include <memory>

#include "controller/Controller.h"
#include "model/NfceOperadorVO.h"

// The till's operators and their login.
//
// Passwords are kept as Argon2id hash strings, never in the clear, and a hash
// never leaves this controller: every operator it reads comes back with an
// empty Senha. What Insere and Altera store in SENHA:
//   - a Senha that already is an Argon2id hash string ("$argon2id$...", well
//     formed) is stored as it is, so a hash is never hashed twice;
//   - Altera with an empty Senha keeps the stored hash: an operator read back
//     (and so without its hash) can be updated without losing its password;
//   - any other Senha, the empty one of Insere included, is hashed.
class TNfceOperadorController : public TController {
public:
    TNfceOperadorController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceOperadorController.TNfceOperadorController"); }
    static void Register();

    static void Consulta(const QString& pFiltro, const QString& pPagina, bool pConsultaCompleta);
    static std::unique_ptr<TObjectList<TNfceOperadorVO>> ConsultaLista(const QString& pFiltro);
    static std::unique_ptr<TNfceOperadorVO> ConsultaObjeto(const QString& pFiltro);
    static void Insere(TNfceOperadorVO* pObjeto);
    static bool Altera(TNfceOperadorVO* pObjeto);

    // The operator whose LOGIN is exactly pLogin and whose stored hash the
    // password matches, or nothing. Both texts reach the database only as a
    // bound value and the hash check.
    static std::unique_ptr<TNfceOperadorVO> Usuario(const QString& pLogin, const QString& pSenha);
    // An operator's own password change: the current password proves who asks.
    // False, and nothing changed, when the login and the current password do
    // not match or the new password is empty.
    static bool AlteraSenha(const QString& pLogin, const QString& pSenhaAtual, const QString& pNovaSenha);

    // The Argon2id hash string of a password (libsodium, interactive limits).
    static QString HashSenha(const QString& pSenha);
    static bool SenhaConfere(const QString& pSenha, const QString& pHash);
    static bool EhHashSenha(const QString& pTexto);

private:
    // The rows into the controller's dataset, their password hashes blanked.
    static void EntregarSemSenha(std::unique_ptr<TObjectList<TNfceOperadorVO>> pLista);
};
