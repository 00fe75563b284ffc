#pragma once

#include <span>

#include "model/VO.h"
#include "persistence/QuorORM.h"

// The associations of many objects of one class, loaded together.
//
// Loading them object by object costs a statement per association of every
// object: a sale of 100 items took more than a thousand. Here the to-one
// children of a row are joined into the statement that reads the row (LEFT
// JOIN, down through their own to-one children), and each list is read once
// for all its owners, whose keys are bound in an IN list (in chunks of a few
// fixed sizes, so that the same texts stay prepared). A sale with its items
// then costs about one statement per list of the model.
//
// The objects come out as TQuorORM::PopularObjetosRelacionados builds them one
// by one: the same values, to-one children filled in place (or left as their
// owner's constructor made them when no row matches), lists only while
// TQuorORM::ConsultaCompleta() holds, each list in the order of its ids. Where
// a to-one association matches several rows, the one with the lowest id is
// taken. An association that cannot be joined (a linking column not mapped on
// one side, or an integer on one side and a text on the other) is loaded
// object by object, as before.
namespace BatchLoader {

// pObjetos: objects of pClasse, each just read from its row; their
// associations are loaded in place.
void Load(const TVOClass& pClasse, std::span<TVO* const> pObjetos);

// A typed query in one statement where the class has to-one children or (on
// a complete read) lists: pComando (the caller's SELECT of pClasse's rows,
// values bound) becomes a derived table that the children join, and each list
// of the rows brings the count of its rows, so that only the lists that hold
// something are read next. The rows come in the order of their ids (of pOrdem,
// a stored column of pClasse, then of their ids, when it is given), each
// filled with its associations, appended to pLista (only the first when pUm).
// False, and nothing runs, where the class has nothing to fold in.
bool Consultar(const TVOClass& pClasse, const TQuorORM::TComando& pComando, TObjectListBase& pLista, bool pUm,
               const TProperty* pOrdem = nullptr);

}  // namespace BatchLoader
