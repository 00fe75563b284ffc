/*
 * Builds and runs the SQL of the object mapper over a Qt SQL connection. Statement texts for
 * reads, inserts, updates, deletes and scalar SELECTs are built as TComando values: text with ?
 * placeholders plus the values bound in the same order, shaped by the dialect of the connection's
 * database kind. The run functions obtain the connection through TFDataModuleConexao::Exigir,
 * count each statement, and turn database errors into failures through FalhaComando. Reads fill
 * objects through GenericVO and then load associations, either through BatchLoader or row by row
 * through PopularObjetosRelacionados. Two thread-local settings are shared by all reads on a
 * thread: whether a read is complete, and a row limit. The association loading reads both while it
 * runs.
 */
#include "persistence/QuorORM.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "persistence/BatchLoader.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/Filter.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace {

// ConsultarLista and ConsultarUmObjeto set this at their start, and PopularAssociacao reads it
// later. A list association therefore loads only when the last read started on this thread asked
// for complete results.
thread_local bool t_consultaCompleta = false;
// 0 or less means no limit. LerLista and ConsultarLista throw when a read would add more rows than
// this.
thread_local int t_limiteLinhas = 0;

// The page size as text, built once for the paging clauses.
const QString kTamanhoPagina = QString::number(TQuorORM::TamanhoPagina);
constexpr const char* kSelectMax = "SELECT MAX(ID) AS MAXIMO FROM ";
constexpr const char* kSelectMin = "SELECT MIN(ID) AS MINIMO FROM ";

// " WHERE " and the condition, unless it holds for every row.
void AcrescentarFiltro(const QString& banco, const Filter::Condition& filtro, TQuorORM::TComando& comando) {
    // A condition of Op::True adds no WHERE, so the statement reads every row.
    if (filtro.op == Filter::Op::True)
        return;
    comando.Sql += QLatin1String(" WHERE ");
    // Render appends the condition text with placeholders to Sql and appends the bound values to
    // Valores in the same order.
    Filter::Render(filtro, Filter::DialectOf(banco), comando.Sql, comando.Valores);
}

// The filter of a scalar statement on a table: its columns are those of the
// class that maps the table.
Filter::Condition FiltroDaTabela(const QString& tabela, const QString& filtro) {
    // The allowed columns come from the class that maps the table. An unmapped table throws before
    // any SQL is built.
    const Filter::ColumnSet colunas = Filter::ColumnSet::OfTable(tabela);
    if (colunas.IsEmpty())
        throw EQuorError(QStringLiteral("A tabela '%1' não é mapeada por nenhuma classe.").arg(tabela));
    return Filter::Parse(filtro, colunas);
}

TQuorORM::TComando SqlEscalar(const QString& banco, const char* selecao, const QString& tabela, const QString& filtro) {
    const Filter::Condition condicao = FiltroDaTabela(tabela, filtro);
    TQuorORM::TComando comando;
    // The table name is one that a class maps, spelled as the caller gave it.
    comando.Sql = QLatin1String(selecao) + tabela;
    AcrescentarFiltro(banco, condicao, comando);
    return comando;
}

QString Tabela(const TVOClass& classe) {
    return classe.TableName();
}

// ---- columns that take part in a write --------------------------------------

enum class TModo { Inserir, AlterarUm, AlterarMudou };

// A typed null, so the driver binds a null of Int, QDateTime or QString type. Extended properties
// get a QString null, matching the text that FormatarReal produces.
QVariant Nulo(TPropertyKind kind) {
    switch (kind) {
    case TPropertyKind::Integer:
        return QVariant(QMetaType(QMetaType::Int));
    case TPropertyKind::DateTime:
        return QVariant(QMetaType(QMetaType::QDateTime));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

// The value of one column for the statement; nullopt leaves the column out,
// a null QVariant sets it to null.
std::optional<QVariant> ValorParaGravar(const TDialect::TRow& dialeto, const TProperty& p, const TVO& objeto,
                                        TModo modo) {
    // Write rules per kind. Integer columns whose name starts with "ID" treat 0 as no value: left
    // out on insert and full update, set to null when changed. Empty strings follow the same rule.
    // Date-times are null at <= 0 on insert and at == 0 otherwise. Reals are always written on
    // insert but become null when 0 in updates, so 0 is inserted as "0.000000" yet updated to
    // null.
    const QString& nome = p.Column->Name();
    switch (p.Kind) {
    case TPropertyKind::Integer: {
        const int valor = p.IntValue(objeto);
        // The prefix test is case-sensitive, so a column named "id_x" is not treated as a key.
        if (valor == 0 && nome.startsWith(QLatin1String("ID"))) {
            if (modo == TModo::AlterarMudou)
                return Nulo(p.Kind);
            return std::nullopt;
        }
        return QVariant(valor);
    }
    case TPropertyKind::String: {
        const QString& valor = p.StringValue(objeto);
        if (valor.isEmpty()) {
            if (modo == TModo::AlterarMudou)
                return Nulo(p.Kind);
            return std::nullopt;
        }
        return QVariant(valor);
    }
    case TPropertyKind::DateTime: {
        const TDateTime valor = p.DateTimeValue(objeto);
        const bool nulo = modo == TModo::Inserir ? valor <= 0 : valor == 0;
        if (nulo)
            return Nulo(p.Kind);
        // The dialect decides the type and form in which the date-time is bound.
        return dialeto.DateTimeValue(valor);
    }
    case TPropertyKind::Extended: {
        const long double valor = p.ExtendedValue(objeto);
        if (modo != TModo::Inserir && valor == 0)
            return Nulo(p.Kind);
        // Reals are bound as fixed text with six decimals, not as a floating value.
        return QVariant(TQuorORM::FormatarReal(valor));
    }
    case TPropertyKind::Child:
    case TPropertyKind::List:
        break;
    }
    return std::nullopt;
}

// Only columns that are stored, not transient, and not child or list properties are written.
bool Participa(const TProperty& p) {
    return p.Column && !p.Column->Transiente() && p.Kind != TPropertyKind::Child && p.Kind != TPropertyKind::List;
}

// Gives the text of a value, used to compare the new object with the old one. Reals and date-times
// use '.' as separator, so the comparison does not depend on locale.
QString TextoDoValor(const TProperty& p, const TVO& objeto) {
    switch (p.Kind) {
    case TPropertyKind::Integer:
        return QString::number(p.IntValue(objeto));
    case TPropertyKind::String:
        return p.StringValue(objeto);
    case TPropertyKind::Extended:
        return FloatToStrGeral(p.ExtendedValue(objeto), QLatin1Char('.'));
    case TPropertyKind::DateTime:
        return FloatToStrGeral(p.DateTimeValue(objeto), QLatin1Char('.'));
    default:
        return QString();
    }
}

// SqlAlterar calls this first, so a class without a key fails before any column work.
const TProperty& Identificador(const TVO& objeto) {
    const TProperty* id = objeto.ClassInfo().IdProperty;
    if (!id)
        throw EQuorError(
            QStringLiteral("A classe %1 não mapeia um identificador.").arg(objeto.ClassInfo().QualifiedName));
    return *id;
}

// Values are positional: the column values in the order of colunas, then the key for the WHERE
// placeholder. Columns {NOME, PRECO} give "UPDATE T SET NOME = ?, PRECO = ? WHERE ID = ?" with
// three values.
TQuorORM::TComando MontarUpdate(const TVO& objeto, const QStringList& colunas, QVariantList valores) {
    const TProperty& id = Identificador(objeto);
    TQuorORM::TComando comando;
    QStringList atribuicoes;
    for (const QString& coluna : colunas)
        atribuicoes << coluna + QLatin1String(" = ?");
    comando.Sql = QStringLiteral("UPDATE ") + Tabela(objeto.ClassInfo()) + QLatin1String(" SET ") +
                  atribuicoes.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + id.Id->NameField() +
                  QLatin1String(" = ?");
    valores << QVariant(id.IntValue(objeto));
    comando.Valores = std::move(valores);
    return comando;
}

// ---- running -----------------------------------------------------------------

[[noreturn]] void ErroComando(const QSqlQuery& query, const QString& sql) {
    FalhaComando(query.lastError().text(), sql);
}

// Placeholders are bound by position, starting at 0.
void Vincular(QSqlQuery& query, const QVariantList& valores) {
    for (int i = 0; i < valores.size(); ++i)
        query.bindValue(i, valores.at(i));
}

std::unique_ptr<TDBXReader> Abrir(const TQuorORM::TComando& comando) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    // Each call prepares a query of its own, which the returned reader holds.
    auto query = std::make_unique<QSqlQuery>(conexao.getConexao());
    // Where a second statement would spoil an unread forward-only result
    // (QPSQL drops it, ODBC without MARS refuses the second statement), the
    // result is buffered, so that a caller may nest reads while it holds this
    // one; the association loader reads its outer rows to the end first anyway.
    query->setForwardOnly(conexao.Dialeto().NestedReadsSafe);
    // HighPrecision keeps numeric and decimal values from being narrowed to double.
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    conexao.ContarComando();
    // A statement without values runs directly; one with values is prepared and bound first.
    if (comando.Valores.isEmpty()) {
        if (!query->exec(comando.Sql))
            ErroComando(*query, comando.Sql);
    } else {
        if (!query->prepare(comando.Sql))
            ErroComando(*query, comando.Sql);
        Vincular(*query, comando.Valores);
        if (!query->exec())
            ErroComando(*query, comando.Sql);
    }
    return std::make_unique<TDBXReader>(std::move(query));
}

// A read that its caller takes to the end before anything else runs on the
// connection (the typed queries). It repeats with other values - the
// read-back of each stored item - so its statement stays prepared where the
// kind allows; a nested run of the same text gets a statement of its own.
std::unique_ptr<TDBXReader> AbrirLidaDeUmaVez(const TQuorORM::TComando& comando) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    // Falls back to a statement of its own when the dialect cannot reuse prepared statements or
    // there is nothing to bind.
    if (!conexao.Dialeto().ReusePrepared || comando.Valores.isEmpty())
        return Abrir(comando);
    // The prepared statement is cached on the connection by its text, together with its column
    // list, which is handed to the reader.
    TFDataModuleConexao::TComandoPreparado& preparado = conexao.ComandoPreparado(comando.Sql);
    QSqlQuery& query = *preparado.Query;
    // Active means an earlier reader of the same text is still reading. Rebinding would spoil that
    // read, so a separate statement is opened.
    if (query.isActive())
        return Abrir(comando);
    Vincular(query, comando.Valores);
    conexao.ContarComando();
    if (!query.exec()) {
        const QString erro = query.lastError().text();
        // finish is called before the throw so that the next use of this cached text finds it
        // inactive.
        query.finish();
        FalhaComando(erro, comando.Sql);
    }
    return std::make_unique<TDBXReader>(query, preparado.Colunas);
}

// Runs a statement with bound values; pLerId reads the first column of the
// first row it returns (or of SqlNovoId) as the new id. Otherwise the answer
// is the number of rows the statement changed.
int Executar(const TQuorORM::TComando& comando, bool lerId) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    std::unique_ptr<QSqlQuery> local;
    QSqlQuery* query = nullptr;
    // Uses the connection's cached prepared statement for this text where the dialect allows it;
    // otherwise a local forward-only statement is prepared, which is released on return.
    if (conexao.Dialeto().ReusePrepared) {
        query = &conexao.Preparada(comando.Sql);
    } else {
        local = std::make_unique<QSqlQuery>(conexao.getConexao());
        local->setForwardOnly(true);
        if (!local->prepare(comando.Sql))
            ErroComando(*local, comando.Sql);
        query = local.get();
    }
    Vincular(*query, comando.Valores);
    // For RETURNING ... INTO, an extra output parameter after the last value receives the id. Its
    // index equals the number of values, e.g. index 3 after three values.
    if (comando.IdEmParametroDeSaida)
        query->bindValue(static_cast<int>(comando.Valores.size()), QVariant(QMetaType(QMetaType::Int)), QSql::Out);
    conexao.ContarComando();
    if (!query->exec()) {
        const QString erro = query->lastError().text();
        query->finish();
        FalhaComando(erro, comando.Sql);
    }
    int id = 0;
    if (lerId) {
        if (comando.IdEmParametroDeSaida) {
            id = query->boundValue(static_cast<int>(comando.Valores.size())).toInt();
        } else if (!comando.SqlNovoId.isEmpty()) {
            QSqlQuery& novoId = conexao.Preparada(comando.SqlNovoId);
            conexao.ContarComando();
            if (!novoId.exec() || !novoId.next())
                ErroComando(novoId, comando.SqlNovoId);
            id = novoId.value(0).toInt();
            novoId.finish();
        } else {
            // Otherwise the insert itself returns a row (OUTPUT INSERTED, FINAL TABLE, RETURNING)
            // whose first column is the new id.
            if (!query->next()) {
                query->finish();
                throw EQuorError(QStringLiteral("O banco de dados não devolveu o novo identificador.\nComando: %1")
                                     .arg(comando.Sql));
            }
            id = query->value(0).toInt();
        }
    } else {
        // Qt returns -1 here when the driver cannot tell how many rows changed.
        id = query->numRowsAffected();
    }
    // Releases the result so a cached statement can run again.
    query->finish();
    return id;
}

// The first column of the first row as an integer, or -1 when there is no row
// or it holds null. An error of the database, or a refused filter, throws.
int LerEscalar(const char* selecao, const QString& tabela, const QString& filtro) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    const TQuorORM::TComando comando = SqlEscalar(conexao.getBanco(), selecao, tabela, filtro);
    QSqlQuery query(conexao.getConexao());
    query.setForwardOnly(true);
    if (!query.prepare(comando.Sql))
        ErroComando(query, comando.Sql);
    Vincular(query, comando.Valores);
    conexao.ContarComando();
    if (!query.exec())
        ErroComando(query, comando.Sql);
    // MAX or MIN over no rows returns a null, which gives -1, as does a value that toInt cannot
    // read.
    if (!query.next() || query.isNull(0))
        return -1;
    bool ok = false;
    const int valor = query.value(0).toInt(&ok);
    return ok ? valor : -1;
}

// Maximum, minimum and count: -1 for no row and for any error, a refused filter included.
int Escalar(const char* selecao, const QString& tabela, const QString& filtro) {
    try {
        return LerEscalar(selecao, tabela, filtro);
    } catch (const EQuorError&) {
        return -1;
    }
}

// What the association loader needs of one association, found once per
// thread and kind instead of once per loaded object: the statement, its
// foreign column equal to a placeholder, and the owner's property whose value
// is bound there (the last one mapped to the local column, as ValorColuna reads).
struct TPlanoAssociacao {
    QString banco;
    QString sql;
    const TProperty* estrangeira = nullptr;
    const TProperty* local = nullptr;
};

const TPlanoAssociacao& PlanoDaAssociacao(const TProperty& associacao, const TVOClass& dono, const TVOClass& destino,
                                          const QString& banco, const QString& pagina) {
    // The cache is per thread and keyed by the association property's address. It is rebuilt when
    // the connection's database kind differs from the one the plan was built for.
    thread_local std::unordered_map<const TProperty*, TPlanoAssociacao> planos;
    TPlanoAssociacao& plano = planos[&associacao];
    if (!plano.sql.isEmpty() && plano.banco == banco)
        return plano;
    const QString& estrangeira = associacao.Association->ForeingColumn();
    Filter::Condition condicao;
    condicao.op = Filter::Op::Compare;
    condicao.comparison = QStringLiteral("=");
    condicao.left.kind = Filter::Operand::Kind::Column;
    condicao.left.column = destino.FindColumn(estrangeira);
    if (!condicao.left.column)
        throw EQuorError(QStringLiteral("A classe %1 não mapeia a coluna %2 da associação.")
                             .arg(destino.QualifiedName, estrangeira));
    condicao.right.kind = Filter::Operand::Kind::Number;
    // Only the statement text of the render is kept in plano.sql. The value bound at each run
    // comes from the owner through ValorDaAssociacao.
    condicao.right.value = 0;
    const QString& localColuna = associacao.Association->LocalColumn();
    const TProperty* local = nullptr;
    // The loop does not break, so the last matching property wins, as in ValorColuna. A key
    // matches only when it is Integer, and a column only when it is Integer or String.
    for (const TProperty& p : dono.Properties) {
        const bool chave = p.Id && p.Id->NameField() == localColuna && p.Kind == TPropertyKind::Integer;
        const bool coluna = p.Column && p.Column->Name() == localColuna &&
                            (p.Kind == TPropertyKind::Integer || p.Kind == TPropertyKind::String);
        if (chave || coluna)
            local = &p;
    }
    plano.sql = TQuorORM::SqlConsultar(banco, destino, condicao, pagina).Sql;
    plano.banco = banco;
    plano.estrangeira = condicao.left.column;
    plano.local = local;
    return plano;
}

// The owner's value for the association's placeholder, typed as the foreign column keeps it.
QVariant ValorDaAssociacao(const TPlanoAssociacao& plano, const TVO& dono) {
    // With no local property the statement binds 0.
    QVariant valor = 0;
    if (plano.local)
        valor = plano.local->Kind == TPropertyKind::Integer ? QVariant(plano.local->IntValue(dono))
                                                            : QVariant(plano.local->StringValue(dono));
    // The value is converted to the kind of the foreign column. Owner integer 42 against a string
    // column binds "42"; owner text "42" against an integer column binds 42; text "A1" that fails
    // toLongLong stays text.
    if (plano.estrangeira->Kind == TPropertyKind::String && valor.typeId() != QMetaType::QString)
        return valor.toString();
    if (plano.estrangeira->Kind == TPropertyKind::Integer && valor.typeId() == QMetaType::QString) {
        bool ok = false;
        const qlonglong numero = valor.toString().toLongLong(&ok);
        if (ok)
            return numero;
    }
    return valor;
}

std::unique_ptr<TDBXReader> AbrirAssociacao(const TProperty& associacao, const TVO& dono, const TVOClass& destino,
                                            const QString& pagina) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    const TPlanoAssociacao& plano = PlanoDaAssociacao(associacao, dono.ClassInfo(), destino, banco, pagina);
    TQuorORM::TComando comando;
    comando.Sql = plano.sql;
    comando.Valores << ValorDaAssociacao(plano, dono);
    return Abrir(comando);
}

}  // namespace

// ---- statement texts -------------------------------------------------------------

QString TQuorORM::TratarFiltro(const QString& pFiltro) {
    return Filter::Translate(pFiltro);
}

TQuorORM::TComando TQuorORM::SqlConsultar(const QString& pBanco, const TVOClass& pClasse, const QString& pFiltro,
                                          const QString& pPagina) {
    // A text filter is parsed against the columns of the class before the statement is built.
    return SqlConsultar(pBanco, pClasse, Filter::Parse(pFiltro, Filter::ColumnSet::OfClass(pClasse)), pPagina);
}

TQuorORM::TComando TQuorORM::SqlConsultar(const QString& pBanco, const TVOClass& pClasse,
                                          const Filter::Condition& pFiltro, const QString& pPagina,
                                          const TProperty* pOrdem) {
    // The page is an integer on every kind, also where it changes nothing.
    const int pagina = Filter::ParsePage(pPagina);
    // A requested order must be a stored column of the class, and the class needs a key, because
    // an order on a non-key column gets the key appended to break ties.
    if (pOrdem && (!pClasse.IdProperty || !pOrdem->IsStoredColumn() || !pClasse.FindColumn(pOrdem->ColumnName())))
        throw EQuorError(QStringLiteral("A ordem pedida não é uma coluna de %1.").arg(pClasse.QualifiedName));
    const TDialect::TRow& dialeto = TDialect::Of(pBanco);
    // The page value is a row offset, not a page number. Page 20 on LimitOffset gives "... limit
    // <size> offset 20", and FirstSkip gives "SELECT first <size> skip 20 * FROM". A negative
    // page, or another paging kind, reads the whole result.
    const bool firebird = dialeto.Paging == TDialect::TPaging::FirstSkip;
    const bool sufixo = dialeto.Paging == TDialect::TPaging::LimitOffset;
    const QString tabela = Tabela(pClasse);

    TComando comando;
    comando.Sql = firebird && pagina >= 0 ? QStringLiteral("SELECT first ") + kTamanhoPagina + QLatin1String(" skip ") +
                                                QString::number(pagina) + QLatin1String(" * FROM ") + tabela
                                          : QStringLiteral("SELECT * FROM ") + tabela;
    AcrescentarFiltro(pBanco, pFiltro, comando);
    if (pOrdem) {
        comando.Sql += QLatin1String(" ORDER BY ") + pOrdem->ColumnName();
        if (!pOrdem->Id)
            comando.Sql += QLatin1String(", ") + pClasse.IdProperty->ColumnName();
    }
    if (sufixo && pagina >= 0)
        comando.Sql += QLatin1String(" limit ") + kTamanhoPagina + QLatin1String(" offset ") + QString::number(pagina);
    return comando;
}

TQuorORM::TComando TQuorORM::SqlConsultar(const QString& pBanco, const QString& pConsulta, const QString& pFiltro) {
    // The caller's query text can join any tables, so the filter may name columns of every mapped
    // class.
    const Filter::Condition condicao = Filter::Parse(pFiltro, Filter::ColumnSet::AllClasses());
    TComando comando;
    comando.Sql = pConsulta;
    if (condicao.op == Filter::Op::True)
        return comando;
    // In parentheses, so that an OR of the filter cannot widen the caller's own condition.
    comando.Sql += QLatin1String(" and (");
    Filter::Render(condicao, Filter::DialectOf(pBanco), comando.Sql, comando.Valores);
    comando.Sql += QLatin1Char(')');
    return comando;
}

// Fixed notation with six decimals through to_chars, independent of locale: 1.5 gives "1.500000".
// A tiny negative such as -0.0000001 renders "-0.000000", and the sign is dropped so it matches
// zero's text.
QString TQuorORM::FormatarReal(long double pValor) {
    char texto[96];
    const auto resultado = std::to_chars(texto, texto + sizeof texto, pValor, std::chars_format::fixed, 6);
    QString numero = QString::fromLatin1(texto, static_cast<qsizetype>(resultado.ptr - texto));
    if (numero == QLatin1String("-0.000000"))
        numero.remove(0, 1);
    return numero;
}

TQuorORM::TComando TQuorORM::SqlInserir(const QString& pBanco, const TVO& pObjeto) {
    const TDialect::TRow& dialeto = TDialect::Of(pBanco);
    const TVOClass& classe = pObjeto.ClassInfo();
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : classe.Properties) {
        if (p.Id) {
            // A key is written only when it is a non-zero integer. Leaving it out lets the
            // database generate it.
            if (p.Kind == TPropertyKind::Integer && p.IntValue(pObjeto) != 0) {
                colunas << p.Id->NameField();
                valores << QVariant(p.IntValue(pObjeto));
            }
            continue;
        }
        if (!Participa(p))
            continue;
        if (std::optional<QVariant> valor = ValorParaGravar(dialeto, p, pObjeto, TModo::Inserir)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }

    const QString tabela = Tabela(classe);
    const QString id = classe.IdProperty ? classe.IdProperty->Id->NameField() : QStringLiteral("ID");
    QStringList marcas;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    const QString listaColunas = QLatin1String(" (") + colunas.join(QLatin1String(", ")) + QLatin1String(")");
    const QString listaValores = QLatin1String(" VALUES (") + marcas.join(QLatin1String(", ")) + QLatin1String(")");
    // With no columns at all, the dialect's own form for inserting default values is used.
    const bool vazio = colunas.isEmpty();

    TComando comando;
    comando.Valores = valores;
    if (dialeto.NewId == TDialect::TNewId::OutputInserted) {
        // The OUTPUT INSERTED clause sits between the column list and VALUES, or before DEFAULT
        // VALUES, so the insert itself returns the id.
        comando.Sql = QStringLiteral("INSERT INTO ") + tabela + (vazio ? QString() : listaColunas) +
                      QLatin1String(" OUTPUT INSERTED.") + id +
                      (vazio ? QStringLiteral(" DEFAULT VALUES") : listaValores);
        return comando;
    }
    const QString insert = vazio ? TDialect::TRow::Statement(dialeto.InsertDefaults, tabela, id)
                                 : QStringLiteral("INSERT INTO ") + tabela + listaColunas + listaValores;
    switch (dialeto.NewId) {
    case TDialect::TNewId::LastInsertId:
        comando.Sql = insert;
        // LAST_INSERT_ID() knows only generated ids; an id given by the caller is the answer itself.
        if (!classe.IdProperty || classe.IdProperty->IntValue(pObjeto) == 0)
            comando.SqlNovoId = QString::fromLatin1(dialeto.LastInsertId);
        break;
    case TDialect::TNewId::ReturningInto:
        // The id comes back through the output parameter that Executar binds after the values.
        comando.Sql = insert + QLatin1String(" RETURNING ") + id + QLatin1String(" INTO ?");
        comando.IdEmParametroDeSaida = true;
        break;
    case TDialect::TNewId::FinalTable:
        comando.Sql = QStringLiteral("SELECT ") + id + QLatin1String(" FROM FINAL TABLE (") + insert + QLatin1Char(')');
        break;
    case TDialect::TNewId::Returning:
        comando.Sql = insert + QLatin1String(" RETURNING ") + id;
        break;
    case TDialect::TNewId::OutputInserted:  // written above: the clause sits inside the statement
        break;
    }
    return comando;
}

TQuorORM::TComando TQuorORM::SqlAlterar(const QString& pBanco, const TVO& pObjeto) {
    const TDialect::TRow& dialeto = TDialect::Of(pBanco);
    // Called only so that a class without a key throws.
    Identificador(pObjeto);
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (!Participa(p))
            continue;
        // A full update writes every participating column. Empty strings and zero ID columns are
        // left out under the AlterarUm rules.
        if (std::optional<QVariant> valor = ValorParaGravar(dialeto, p, pObjeto, TModo::AlterarUm)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }
    return MontarUpdate(pObjeto, colunas, std::move(valores));
}

std::optional<TQuorORM::TComando> TQuorORM::SqlAlterar(const QString& pBanco, const TVO& pObjeto,
                                                       const TVO& pObjetoOld) {
    const TDialect::TRow& dialeto = TDialect::Of(pBanco);
    Identificador(pObjeto);
    const TVOClass& classeOld = pObjetoOld.ClassInfo();
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (!Participa(p))
            continue;
        const TProperty* antiga = nullptr;
        for (const TProperty& q : classeOld.Properties) {
            // The old property is matched by column name (first match), so the old object may be
            // of another class. Columns that the old class lacks are never written.
            if (q.Column && q.Column->Name() == p.Column->Name()) {
                antiga = &q;
                break;
            }
        }
        // Values are compared as text, so only columns whose text differs are written.
        if (!antiga || TextoDoValor(p, pObjeto) == TextoDoValor(*antiga, pObjetoOld))
            continue;
        if (std::optional<QVariant> valor = ValorParaGravar(dialeto, p, pObjeto, TModo::AlterarMudou)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }
    // With no changed column there is no statement, and Alterar then runs nothing but still
    // returns true.
    if (colunas.isEmpty())
        return std::nullopt;
    return MontarUpdate(pObjeto, colunas, std::move(valores));
}

TQuorORM::TComando TQuorORM::SqlExcluir(const QString& /*pBanco*/, const TVO& pObjeto) {
    const TProperty& id = Identificador(pObjeto);
    TComando comando;
    comando.Sql = QStringLiteral("DELETE FROM ") + Tabela(pObjeto.ClassInfo()) + QLatin1String(" WHERE ") +
                  id.Id->NameField() + QLatin1String(" = ?");
    comando.Valores << QVariant(id.IntValue(pObjeto));
    return comando;
}

TQuorORM::TComando TQuorORM::SqlSelectMax(const QString& pBanco, const QString& pTabela, const QString& pFiltro) {
    return SqlEscalar(pBanco, kSelectMax, pTabela, pFiltro);
}

TQuorORM::TComando TQuorORM::SqlSelectMin(const QString& pBanco, const QString& pTabela, const QString& pFiltro) {
    return SqlEscalar(pBanco, kSelectMin, pTabela, pFiltro);
}

// Returns only the text, with no filter and no check that the table is mapped.
QString TQuorORM::SqlSelectCount(const QString& pTabela) {
    return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ") + pTabela;
}

QString TQuorORM::ValorColuna(const TVO& pObjeto, const QString& pColuna) {
    // "0" when no property matches. A later matching property overwrites an earlier one, keys only
    // when Integer and columns only when Integer or String.
    QString valor = QStringLiteral("0");
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (p.Id && p.Id->NameField() == pColuna && p.Kind == TPropertyKind::Integer)
            valor = QString::number(p.IntValue(pObjeto));
        if (p.Column && p.Column->Name() == pColuna) {
            if (p.Kind == TPropertyKind::Integer)
                valor = QString::number(p.IntValue(pObjeto));
            else if (p.Kind == TPropertyKind::String)
                valor = p.StringValue(pObjeto);
        }
    }
    return valor;
}

// ---- reads -------------------------------------------------------------------------

bool TQuorORM::ConsultaCompleta() {
    return t_consultaCompleta;
}

void TQuorORM::SetLimiteLinhas(int pLimite) {
    t_limiteLinhas = pLimite;
}

int TQuorORM::LimiteLinhas() {
    return t_limiteLinhas;
}

void TQuorORM::FalharLimiteLinhas() {
    throw EQuorError(
        QStringLiteral("A consulta traz mais de %1 registros. Peça o resultado em páginas.").arg(t_limiteLinhas));
}

void TQuorORM::SetConsultaCompleta(bool pValor) {
    t_consultaCompleta = pValor;
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const TVOClass& pClasse, const QString& pFiltro,
                                                const QString& pPagina) {
    return Consultar(pClasse, Filter::Parse(pFiltro, Filter::ColumnSet::OfClass(pClasse)), pPagina);
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const TVOClass& pClasse, const Filter::Condition& pFiltro,
                                                const QString& pPagina) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    return Abrir(SqlConsultar(banco, pClasse, pFiltro, pPagina));
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const TVO& pObjeto, const QString& pFiltro, const QString& pPagina) {
    return Consultar(pObjeto.ClassInfo(), pFiltro, pPagina);
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const QString& pConsulta, const QString& pFiltro,
                                                const QString& pPagina) {
    // The page changes nothing here, but a page that is no integer is refused everywhere.
    Filter::ParsePage(pPagina);
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    return Abrir(SqlConsultar(banco, pConsulta, pFiltro));
}

std::unique_ptr<TDBXReader> TQuorORM::ConsultarComando(const TComando& pComando) {
    return AbrirLidaDeUmaVez(pComando);
}

namespace {

// Whether the association loader may run its statements while an outer read
// is still open. Where it may not, the outer rows are read to the end and the
// outer statement is released first.
bool AninharLendo() {
    return TFDataModuleConexao::Exigir().Dialeto().NestedReadsSafe;
}

// Fills the list from the reader, with the associations of each new element.
void LerLista(std::unique_ptr<TDBXReader> reader, const TVOClass& classe, TObjectListBase& lista) {
    // The nesting decision is taken once for the whole list.
    const bool aninharLendo = AninharLendo();
    const int primeiro = lista.Count();
    while (reader->Next()) {
        // The limit counts only rows added by this read. With a limit of 100, the 101st row throws
        // before it is added.
        if (t_limiteLinhas > 0 && lista.Count() - primeiro >= t_limiteLinhas)
            TQuorORM::FalharLimiteLinhas();
        std::unique_ptr<TVO> objeto = GenericVO::CreateObject(classe);
        // Names are matched as the reader reports them, unlike FromDBXReader, which upper-cases
        // them.
        FillFromDBXReader(*objeto, *reader);
        TVO* bruto = objeto.get();
        lista.AddVO(std::move(objeto));
        if (aninharLendo)
            TQuorORM::PopularObjetosRelacionados(*bruto);
    }
    if (aninharLendo)
        return;
    // Releases the outer statement before any association statement runs on the connection.
    reader.reset();
    for (int i = primeiro; i < lista.Count(); ++i)
        TQuorORM::PopularObjetosRelacionados(*lista.ItemAt(i));
}

}  // namespace

void TQuorORM::ConsultarLista(const TVOClass& pClasse, TObjectListBase& pLista, const QString& pFiltro,
                              const QString& pPagina, bool pConsultaCompleta) {
    ConsultarLista(pClasse, pLista, Filter::Parse(pFiltro, Filter::ColumnSet::OfClass(pClasse)), pPagina,
                   pConsultaCompleta);
}

void TQuorORM::ConsultarLista(const TVOClass& pClasse, TObjectListBase& pLista, const Filter::Condition& pFiltro,
                              const QString& pPagina, bool pConsultaCompleta, const TProperty* pOrdem) {
    // Set before BatchLoader runs, so both it and PopularAssociacao see the value for this read.
    t_consultaCompleta = pConsultaCompleta;
    const TComando comando = SqlConsultar(TFDataModuleConexao::Exigir().getBanco(), pClasse, pFiltro, pPagina, pOrdem);
    // When BatchLoader takes the whole read it returns true, and nothing more is done here.
    if (BatchLoader::Consultar(pClasse, comando, pLista, false, pOrdem))
        return;
    const int primeiro = pLista.Count();
    {
        // The block closes the reader, possibly a cached statement, before the associations load.
        std::unique_ptr<TDBXReader> reader = AbrirLidaDeUmaVez(comando);
        while (reader->Next()) {
            if (t_limiteLinhas > 0 && pLista.Count() - primeiro >= t_limiteLinhas)
                FalharLimiteLinhas();
            // Each row is created and filled with upper-cased name matching.
            pLista.AddVO(GenericVO::FromDBXReader(pClasse, *reader));
        }
    }
    // The rows are read: the associations of all of them load together.
    std::vector<TVO*> objetos;
    objetos.reserve(static_cast<std::size_t>(pLista.Count() - primeiro));
    for (int i = primeiro; i < pLista.Count(); ++i)
        objetos.push_back(pLista.ItemAt(i));
    BatchLoader::Load(pClasse, objetos);
}

std::unique_ptr<TVO> TQuorORM::ConsultarUmObjeto(const TVOClass& pClasse, const QString& pFiltro,
                                                 bool pConsultaCompleta) {
    return ConsultarUmObjeto(pClasse, Filter::Parse(pFiltro, Filter::ColumnSet::OfClass(pClasse)), pConsultaCompleta);
}

std::unique_ptr<TVO> TQuorORM::ConsultarUmObjeto(const TVOClass& pClasse, const Filter::Condition& pFiltro,
                                                 bool pConsultaCompleta) {
    t_consultaCompleta = pConsultaCompleta;
    // Page "0" means offset 0, so where the dialect pages, only the first page of rows is fetched;
    // only the first row is used.
    const TComando comando =
        SqlConsultar(TFDataModuleConexao::Exigir().getBanco(), pClasse, pFiltro, QStringLiteral("0"));
    TObjectList<TVO> lida;
    if (BatchLoader::Consultar(pClasse, comando, lida, true))
        return lida.Count() > 0 ? lida.ExtractAt(0) : nullptr;
    std::unique_ptr<TVO> objeto;
    {
        std::unique_ptr<TDBXReader> reader = AbrirLidaDeUmaVez(comando);
        if (!reader->Next())
            return nullptr;
        objeto = GenericVO::FromDBXReader(pClasse, *reader);
    }
    // The one row is read: no statement stays open while the associations load.
    TVO* const bruto = objeto.get();
    BatchLoader::Load(pClasse, std::span<TVO* const>(&bruto, 1));
    return objeto;
}

void TQuorORM::PopularObjetosRelacionados(TVO& pObjeto) {
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (p.Association)
            PopularAssociacao(pObjeto, p);
    }
}

void TQuorORM::PopularAssociacao(TVO& pObjeto, const TProperty& p) {
    if (p.ManyValued) {
        // List associations load only in complete reads, while a child association always loads.
        if (!t_consultaCompleta || p.Kind != TPropertyKind::List)
            return;
        TObjectListBase* lista = p.List().Get(pObjeto);
        if (!lista)
            return;
        const TVOClass& elemento = p.List().ElementClass();
        // Page "-1" reads the whole list without paging.
        LerLista(AbrirAssociacao(p, pObjeto, elemento, QStringLiteral("-1")), elemento, *lista);
    } else if (p.Association && p.Kind == TPropertyKind::Child) {
        TVO* filho = p.Child().Get(pObjeto);
        if (!filho)
            return;
        bool achado = false;
        {
            std::unique_ptr<TDBXReader> reader = AbrirAssociacao(p, pObjeto, filho->ClassInfo(), QStringLiteral("0"));
            // Only the first row fills the child; any others are ignored.
            achado = reader->Next();
            if (achado)
                FillFromDBXReader(*filho, *reader);
        }
        // The child's own associations load only after its reader is closed.
        if (achado)
            PopularObjetosRelacionados(*filho);
    }
}

// ---- scalar statements -----------------------------------------------------------------

bool TQuorORM::ComandoSQL(const QString& pConsulta) {
    try {
        TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
        QSqlQuery query(conexao.getConexao());
        conexao.ContarComando();
        // Gives false when exec fails or when any EQuorError is thrown, e.g. by Exigir.
        return query.exec(pConsulta);
    } catch (const EQuorError&) {
        return false;
    }
}

int TQuorORM::SelectMax(const QString& pTabela, const QString& pFiltro) {
    return Escalar(kSelectMax, pTabela, pFiltro);
}

int TQuorORM::SelectMin(const QString& pTabela, const QString& pFiltro) {
    return Escalar(kSelectMin, pTabela, pFiltro);
}

int TQuorORM::SelectCount(const QString& pTabela) {
    // Counts with an empty filter, but the table must still be mapped by a class, or the answer is
    // -1.
    return Escalar("SELECT COUNT(*) AS TOTAL FROM ", pTabela, QString());
}

void TQuorORM::ComandoSQLOuErro(const QString& pConsulta, const QVariantList& pValores) {
    TComando comando;
    comando.Sql = pConsulta;
    comando.Valores = pValores;
    // The number of rows is dropped; a failing statement still fails through Executar.
    Executar(comando, false);
}

int TQuorORM::ComandoSQLContando(const QString& pConsulta, const QVariantList& pValores) {
    TComando comando;
    comando.Sql = pConsulta;
    comando.Valores = pValores;
    return Executar(comando, false);
}

int TQuorORM::SelectMaxOuErro(const QString& pTabela, const QString& pFiltro) {
    // Unlike SelectMax, errors and a refused filter are not turned into -1.
    return LerEscalar(kSelectMax, pTabela, pFiltro);
}

// ---- writes ---------------------------------------------------------------------------------

int TQuorORM::Inserir(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    const TComando comando = SqlInserir(banco, pObjeto);
    // Under LastInsertId, an empty SqlNovoId means the caller gave the id. Nothing is read back,
    // and the object's own id is returned, e.g. 57 for an object inserted with id 57.
    const bool idInformado = TDialect::Of(banco).NewId == TDialect::TNewId::LastInsertId && comando.SqlNovoId.isEmpty();
    const int id = Executar(comando, !idInformado);
    return idInformado ? Identificador(pObjeto).IntValue(pObjeto) : id;
}

bool TQuorORM::Alterar(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    // Always true: a failure does not return false but ends in FalhaComando.
    Executar(SqlAlterar(banco, pObjeto), false);
    return true;
}

bool TQuorORM::Alterar(const TVO& pObjeto, const TVO& pObjetoOld) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    if (std::optional<TComando> comando = SqlAlterar(banco, pObjeto, pObjetoOld))
        Executar(*comando, false);
    return true;
}

bool TQuorORM::Excluir(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    Executar(SqlExcluir(banco, pObjeto), false);
    return true;
}
