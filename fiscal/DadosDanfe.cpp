/*
 * Builds the DANFE's data for one sale from its stored header, items, payments, company, address
 * and authorization rows. Carregar reads the header first and throws when it is missing. It takes
 * the key, number and environment from the header and adds the protocol and offline QR code when
 * they exist. It then copies the ordered items, turns the header's discount and expenses beyond
 * the items into sale-level amounts, and drops reversed payments. Every total method converts
 * values to cents, adds them as integers and converts back once.
 */
#include "fiscal/DadosDanfe.h"

#include <QStringList>
#include <algorithm>

#include "fiscal/Authorization.h"
#include "fiscal/Contingency.h"
#include "fiscal/Money.h"
#include "fiscal/NfeXml.h"
#include "fiscal/SaleMath.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace DadosDanfeAux {

// Summed in cents, as the invoice sums its items.
template <class F>
long double Somar(const std::vector<TItemDanfe>& pItens, F pCampo) {
    // Each item's field goes through Money::ToCents before it is added, so the running sum is an
    // integer and only the final value becomes a long double again; an empty item list gives zero.
    qint64 total = 0;
    for (const TItemDanfe& item : pItens)
        total += Money::ToCents(pCampo(item));
    return Money::FromCents(total);
}

// Trims each part and skips the blank ones, so a missing address field leaves no doubled
// separator: "Rua A", "" and "Centro" give "Rua A, Centro".
QString Juntar(const QStringList& pPartes, const QString& pSeparador) {
    QStringList preenchidas;
    for (const QString& parte : pPartes)
        if (!parte.trimmed().isEmpty())
            preenchidas << parte.trimmed();
    return preenchidas.join(pSeparador);
}

QString EnderecoCompleto(const TEmpresaEnderecoVO& e) {
    QString cidade = Juntar({e.Cidade, e.Uf}, QStringLiteral(" - "));
    const QString cep = e.Cep.trimmed();
    return Juntar({e.Logradouro, e.Numero, e.Complemento, e.Bairro, cidade,
                   cep.isEmpty() ? QString() : QStringLiteral("CEP ") + cep},
                  QStringLiteral(", "));
}

void LerEmitente(int pIdEmpresa, TDadosDanfe& pDados) {
    using namespace Filter::Build;
    const auto daEmpresa = c(&TEmpresaEnderecoVO::IdEmpresa) == pIdEmpresa;
    // The main address (Principal = S) is preferred; when none is marked, any address of the
    // company is taken, and with none at all Endereco stays empty.
    std::unique_ptr<TEmpresaEnderecoVO> endereco = TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(
        where(daEmpresa && c(&TEmpresaEnderecoVO::Principal) == QStringLiteral("S")), false);
    if (!endereco)
        endereco = TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(where(daEmpresa), false);
    if (endereco)
        pDados.Endereco = EnderecoCompleto(*endereco);
    // Read apart from the address: the logo path is set whenever an invoice configuration row
    // exists for the company.
    if (auto configuracao = TQuorORM::ConsultarUmObjeto<TNfeConfiguracaoVO>(
            where(c(&TNfeConfiguracaoVO::IdEmpresa) == pIdEmpresa), false))
        pDados.CaminhoLogomarca = configuracao->CaminhoLogomarca.trimmed();
}

}  // namespace DadosDanfeAux

long double TDadosDanfe::TotalProdutos() const {
    return DadosDanfeAux::Somar(Itens, [](const TItemDanfe& i) { return i.ValorTotal; });
}

long double TDadosDanfe::Desconto() const {
    // DescontoVenda is added to the items' own discounts, so this is the whole discount only once
    // Carregar has set that field.
    return DescontoVenda + DadosDanfeAux::Somar(Itens, [](const TItemDanfe& i) { return i.Desconto; });
}

long double TDadosDanfe::Acrescimos() const {
    return AcrescimoVenda + DadosDanfeAux::Somar(Itens, [](const TItemDanfe& i) { return i.Acrescimo; });
}

long double TDadosDanfe::ValorAPagar() const {
    // Each part is rounded to cents before the arithmetic: 10.00 of products, 1.50 of discount and
    // 0.25 of expenses give 8.75.
    return Money::FromCents(Money::ToCents(TotalProdutos()) - Money::ToCents(Desconto()) +
                            Money::ToCents(Acrescimos()));
}

long double TDadosDanfe::TotalPago() const {
    qint64 total = 0;
    for (const TPagamentoDanfe& pagamento : Pagamentos)
        total += Money::ToCents(pagamento.Valor);
    return Money::FromCents(total);
}

long double TDadosDanfe::Troco() const {
    return SaleMath::Change(TotalPago(), ValorAPagar());
}

long double TDadosDanfe::TotalIcms() const {
    return DadosDanfeAux::Somar(Itens, [](const TItemDanfe& i) { return i.ValorIcms; });
}

std::optional<ApproximateTaxes::TItemTaxes> TDadosDanfe::TributosAproximados() const {
    std::optional<ApproximateTaxes::TItemTaxes> soma;
    qint64 federal = 0, estadual = 0, municipal = 0;
    QStringList fontes;
    for (const TItemDanfe& item : Itens) {
        if (!item.TributosAproximados)
            continue;
        const ApproximateTaxes::TItemTaxes& t = *item.TributosAproximados;
        federal += Money::ToCents(t.Federal);
        estadual += Money::ToCents(t.State);
        municipal += Money::ToCents(t.Municipal);
        // Source and version are joined by a space and trimmed, so an empty version leaves the
        // source alone; each distinct text is listed once, in the order the items first bring it.
        const QString fonte = QStringList{t.Source, t.Version}.join(QLatin1Char(' ')).trimmed();
        if (!fontes.contains(fonte))
            fontes << fonte;
        // The result exists only once some item has taxes; with none, nullopt is returned rather
        // than a zero sum.
        if (!soma)
            soma.emplace();
    }
    if (soma) {
        soma->Federal = Money::FromCents(federal);
        soma->State = Money::FromCents(estadual);
        soma->Municipal = Money::FromCents(municipal);
        // The total is the sum of the three summed cent values, so it always equals the three
        // figures shown.
        soma->Total = Money::FromCents(federal + estadual + municipal);
        soma->Source = fontes.join(QStringLiteral("; "));
    }
    return soma;
}

TDadosDanfe TDadosDanfe::Carregar(int pIdVenda) {
    using namespace Filter::Build;
    const std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(where(c(&TNfeCabecalhoVO::Id) == pIdVenda), false);
    if (!venda)
        throw EQuorError(QStringLiteral("Venda %1 não encontrada para o DANFE").arg(pIdVenda));

    TDadosDanfe dados;
    dados.Chave = venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed();
    dados.Numero = venda->Numero;
    dados.Serie = venda->Serie;
    dados.DataHoraEmissao = QDateTimeFromDateTime(venda->DataHoraEmissao);
    // Anything but production is printed as homologation: a receipt without
    // fiscal value must never pass for one that has it.
    dados.Ambiente = venda->Ambiente == 1 ? 1 : 2;
    // Protocol number and date are filled only when the sale has an authorization protocol;
    // otherwise both stay empty.
    if (const std::optional<Authorization::TProtocol> protocolo = Authorization::Protocol(pIdVenda)) {
        dados.Protocolo = protocolo->Number;
        dados.DataAutorizacao = protocolo->Received;
    }
    // The state code comes from the header when positive, else from the key's first two digits;
    // when that is still not positive, the company's code is used below.
    dados.CodigoIbgeUf = venda->UfEmitente > 0 ? venda->UfEmitente : dados.Chave.left(2).toInt();
    if (Contingency::IsOffline(dados.Chave)) {
        dados.Contingencia = true;
        // The QR code is read from the stored signed document; with no stored document the offline
        // DANFE keeps an empty QR text.
        if (const std::optional<QByteArray> guardada = NfeXml::Guardada(pIdVenda))
            dados.QrCodeContingencia = NfeXml::TextoDoElemento(*guardada, "qrCode");
    }

    // The header's company, or the first company when the sale names none.
    int idEmpresa = venda->EmpresaVO && venda->EmpresaVO->Id > 0 ? venda->EmpresaVO->Id : 0;
    std::unique_ptr<TEmpresaVO> outraEmpresa;
    const TEmpresaVO* empresa = venda->EmpresaVO.get();
    if (idEmpresa == 0) {
        // With no company on the header, the lowest company id is used; when no company exists at
        // all, empresa ends null and the issuer fields, address and logo stay empty.
        idEmpresa = TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), QString());
        if (idEmpresa > 0)
            outraEmpresa = TQuorORM::ConsultarUmObjeto<TEmpresaVO>(where(c(&TEmpresaVO::Id) == idEmpresa), false);
        empresa = outraEmpresa.get();
    }
    if (empresa) {
        dados.RazaoSocial = empresa->RazaoSocial.trimmed().isEmpty() ? empresa->NomeFantasia : empresa->RazaoSocial;
        dados.Cnpj = empresa->Cnpj;
        dados.InscricaoEstadual = empresa->InscricaoEstadual;
        if (dados.CodigoIbgeUf <= 0)
            dados.CodigoIbgeUf = empresa->CodigoIbgeUf;
        DadosDanfeAux::LerEmitente(idEmpresa, dados);
    }

    // The recipient is copied only when it has a non-blank CPF/CNPJ, so a recipient row without
    // one prints as an anonymous consumer.
    if (const TNfeDestinatarioVO* destinatario = venda->NfeDestinatarioVO.get();
        destinatario && !destinatario->CpfCnpj.trimmed().isEmpty()) {
        dados.DestinatarioCpfCnpj = destinatario->CpfCnpj.trimmed();
        dados.DestinatarioNome = destinatario->Nome.trimmed();
    }

    const auto itens = TQuorORM::ConsultarLista<TNfeDetalheVO>(where(c(&TNfeDetalheVO::IdNfeCabecalho) == pIdVenda),
                                                               QStringLiteral("-1"), false);
    std::vector<const TNfeDetalheVO*> ordenados;
    for (const TNfeDetalheVO* item : *itens)
        ordenados.push_back(item);
    // Ordered by item number, and by id among equal item numbers, so the printed order does not
    // depend on the order the query returns the rows in.
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const TNfeDetalheVO* a, const TNfeDetalheVO* b) {
        return a->NumeroItem != b->NumeroItem ? a->NumeroItem < b->NumeroItem : a->Id < b->Id;
    });
    dados.Itens.reserve(ordenados.size());
    // Checked once for the whole sale; without a loaded table no item gets approximate taxes and
    // TributosAproximados() returns none.
    const bool tabelaDeTributos = ApproximateTaxes::IsLoaded(TFDataModuleConexao::Exigir());
    for (const TNfeDetalheVO* item : ordenados) {
        TItemDanfe linha;
        linha.Codigo = item->CodigoProduto;
        linha.Descricao = item->NomeProduto;
        linha.Unidade = item->UnidadeComercial;
        linha.Quantidade = item->QuantidadeComercial;
        linha.ValorUnitario = item->ValorUnitarioComercial;
        // The gross value of the line; its discount and expense are totalled apart.
        linha.ValorTotal = item->ValorBrutoProduto != 0 ? item->ValorBrutoProduto : item->ValorSubtotal;
        linha.Desconto = item->ValorDesconto;
        linha.Acrescimo = item->ValorOutrasDespesas;
        if (item->NfeDetalheImpostoIcmsVO)
            linha.ValorIcms = item->NfeDetalheImpostoIcmsVO->ValorIcms;
        // The same figure per item as the invoice's vTotTrib: one function, on the item's net value.
        if (tabelaDeTributos)
            linha.TributosAproximados = ApproximateTaxes::ForItem(
                item->Ncm, item->NfeDetalheImpostoIcmsVO ? item->NfeDetalheImpostoIcmsVO->OrigemMercadoria : 0,
                SaleMath::NetValue(*item));
        dados.Itens.push_back(std::move(linha));
    }
    // A closed sale's discount and expenses were spread over its items; what
    // the header holds beyond them is the sale's own.
    const auto alemDosItens = [](long double pVenda, long double pItens) {
        // Header value minus the items' sum in cents, floored at zero: a header discount of 5.00
        // against item discounts of 3.00 gives 2.00; 2.00 against 3.00 gives 0.
        return Money::FromCents(std::max<qint64>(0, Money::ToCents(pVenda) - Money::ToCents(pItens)));
    };
    // Must run before DescontoVenda is set: Desconto() adds that field, so here it still returns
    // the items' discounts alone; the same holds for Acrescimos() on the next line.
    dados.DescontoVenda = alemDosItens(venda->ValorDesconto, dados.Desconto());
    dados.AcrescimoVenda = alemDosItens(venda->ValorDespesasAcessorias, dados.Acrescimos());

    const auto pagamentos = TQuorORM::ConsultarLista<TNfeFormaPagamentoVO>(
        where(c(&TNfeFormaPagamentoVO::IdNfeCabecalho) == pIdVenda), QStringLiteral("-1"), false);
    for (const TNfeFormaPagamentoVO* pagamento : *pagamentos) {
        // A reversed payment was given back: it paid nothing.
        if (pagamento->Estorno == QLatin1String("S"))
            continue;
        TPagamentoDanfe linha;
        const TNfceTipoPagamentoVO* tipo = pagamento->NfceTipoPagamentoVO.get();
        // The payment type's description when it has a non-blank one, else the payment's own Forma
        // text.
        linha.Descricao = tipo && !tipo->Descricao.trimmed().isEmpty() ? tipo->Descricao.trimmed() : pagamento->Forma;
        linha.Valor = pagamento->Valor;
        dados.Pagamentos.push_back(std::move(linha));
    }
    return dados;
}
