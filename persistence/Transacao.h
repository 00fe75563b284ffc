#pragma once

#include "persistence/DataModuleConexao.h"

// A transaction on the thread's connection for the lifetime of the guard:
// begun on construction, rolled back by the destructor unless Commit() ran.
//
// Guards nest: an inner guard joins the transaction of the outer one, its
// Commit() only marks it done, and an inner guard that ends without Commit()
// dooms the whole transaction (the outer Commit() then rolls back and throws).
class TTransacao {
public:
    explicit TTransacao(TFDataModuleConexao& pConexao = TFDataModuleConexao::Exigir());
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Throws EQuorError when the database refuses the commit (the transaction
    // is then rolled back) or when an inner guard ended without committing.
    void Commit();
    bool Externa() const { return FExterna; }

private:
    TFDataModuleConexao& FConexao;
    bool FExterna = false;
    bool FConcluida = false;
};
