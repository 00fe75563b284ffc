#include "app/UPagamento.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/UMenu.h"
#include "model/NfceTipoPagamentoVO.h"
#include "sale/Sale.h"
#include "util/QuorError.h"

TFPagamento::TFPagamento(QWidget* parent)
    : TTelaLista(parent, QStringLiteral("FPagamento"), QStringLiteral("Pagamento"),
                 QStringLiteral("Dados do Pagamento")) {
    MemTable& tabela = Tabela();
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("CODIGO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("DESCRICAO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("PERMITE_TROCO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("GERA_PARCELAS"), MemTable::FieldType::String);
    tabela.Open();
    const int codigo = tabela.FieldIndex(QStringLiteral("CODIGO"));

    m_lblValor = new QLabel(this);
    m_lblValor->setObjectName(QStringLiteral("lblValor"));
    m_lblValor->setAlignment(Qt::AlignCenter);
    m_lblValor->setMinimumHeight(56);
    QFont grande = m_lblValor->font();
    grande.setPointSize(15);
    grande.setBold(true);
    m_lblValor->setFont(grande);
    Corpo()->addWidget(m_lblValor);

    m_editValor = new QLineEdit(this);
    m_editValor->setObjectName(QStringLiteral("EditValor"));
    m_editValor->setPlaceholderText(QStringLiteral("Valor recebido (vazio: o que falta)"));
    m_editValor->setAlignment(Qt::AlignCenter);
    m_editValor->setMinimumHeight(36);
    Corpo()->addWidget(m_editValor);

    m_lista = CriarLista(
        QStringLiteral("ListView1"), tabela.FieldIndex(QStringLiteral("DESCRICAO")),
        [codigo](const QModelIndex& i) {
            return QStringLiteral("Forma %1").arg(i.siblingAtColumn(codigo).data().toString());
        },
        nullptr);
}

TFPagamento::~TFPagamento() = default;

void TFPagamento::FormShow() {
    MostrarValor();
    Recarregar<TNfceTipoPagamentoVO>(QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController"),
                                     [](MemTable& tabela, const TNfceTipoPagamentoVO& tipo) {
                                         tabela.SetFieldValue(QStringLiteral("ID"), tipo.Id);
                                         tabela.SetFieldValue(QStringLiteral("CODIGO"), tipo.Codigo);
                                         tabela.SetFieldValue(QStringLiteral("DESCRICAO"), tipo.Descricao);
                                         tabela.SetFieldValue(QStringLiteral("PERMITE_TROCO"), tipo.PermiteTroco);
                                         tabela.SetFieldValue(QStringLiteral("GERA_PARCELAS"), tipo.GeraParcelas);
                                     });
}

void TFPagamento::MostrarValor() {
    const TSale& venda = FMenu->Venda();
    m_lblValor->setText(QStringLiteral("Total a pagar ") + FormataMoeda(venda.Remaining()));
    m_editValor->clear();
    m_editValor->setFocus();
}

std::optional<long double> TFPagamento::ValorDigitado() const {
    // "50", "50,00", "1.234,56", "12.50" or "R$ 12,5"; more than two decimals is no amount of money.
    QString texto = m_editValor->text();
    texto.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    // With a comma, the dots group thousands; without one, a dot is the decimal point ("12.50").
    if (texto.contains(QLatin1Char(','))) {
        texto.remove(QLatin1Char('.'));
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    if (texto.isEmpty())
        return 0;
    static const QRegularExpression valor(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,2})?$"));
    if (!valor.match(texto).hasMatch())
        return std::nullopt;
    return std::strtold(texto.toLatin1().constData(), nullptr);
}

void TFPagamento::ListView1ItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the payment is made.
    if (!isVisible() || pLinha < 0 || pLinha >= Tabela().RecordCount())
        return;
    TSale& venda = FMenu->Venda();
    const MemTable& tabela = Tabela();
    const auto campo = [&](const char* nome) { return tabela.Value(pLinha, tabela.FieldIndex(QLatin1String(nome))); };
    TNfceTipoPagamentoVO tipo;
    tipo.Id = campo("ID").toInt();
    tipo.Codigo = campo("CODIGO").toString();
    tipo.Descricao = campo("DESCRICAO").toString();
    tipo.PermiteTroco = campo("PERMITE_TROCO").toString();
    const std::optional<long double> valor = ValorDigitado();
    if (!valor) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("\"%1\" não é um valor em reais. Digite, por exemplo, 50 ou "
                                                     "12,50, ou deixe o campo vazio para pagar o que falta.")
                                          .arg(m_editValor->text()));
        return;
    }
    // A tap pays the amount typed, or what is left of the sale, with the tapped type.
    TSaleResult pago = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        pago = venda.AddPayment(tipo, *valor);
    }
    if (!pago) {
        Aviso::Mostrar(windowTitle(), pago.Message());
        if (!venda.InProgress())
            reject();
        return;
    }
    if (!venda.Covered()) {
        MostrarValor();
        return;
    }
    // Closed before the DANFE opens, so the viewer stands alone on the screen.
    accept();
    FMenu->ConcluiEncerramentoVenda();
}
