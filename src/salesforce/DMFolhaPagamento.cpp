/*
 * Adapts the shared payroll module to the simple list: it declares the fields, works out each
 * row's net salary and turns the rows into items for the save. The base's Gravar fills the common
 * header values and calls GravarCabecalho, which adds the charge type and passes on the rows
 * collected by Itens. Walking the list is left to the base's PercorrerLista, for reading and for
 * the percentage adjustment alike.
 */
#include "salesforce/DMFolhaPagamento.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

// Returns the field itself so that the constructor can keep its address. Thousands separators
// appear on display only, not while editing.
TField &Valor(TQuery *q, const char *nome, const char *rotulo)
{
    return q->AddField(QString::fromLatin1(nome), ftFloat)
        .SetDisplayLabel(QString::fromUtf8(rotulo))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("##0.00"));
}

} // namespace

TDMFolhaPagamento::TDMFolhaPagamento(QObject *owner, const QString &tipoFolha)
    : TDMFolhaPagamentoBase(owner, tipoFolha, QStringLiteral("*"), SQLFuncionariosFolha)
{
    // The header is selected with "*", so these fields can be declared on top of the base's shared
    // ones.
    QFolha->AddField(QStringLiteral("folhacontacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Conta"));
    // Gravar refuses a header with an empty required field, so kind "S" cannot be saved without a
    // charge type, while kind "C" can.
    QFolha->AddField(QStringLiteral("folhatccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cobrança"))
        .SetRequired(TipoFolha() == QLatin1String("S"));
    QFolha->AddField(QStringLiteral("folhatipo"), ftString, 1);

    AdicionaCamposLista();
    // The positions matter: QIFolhaCalcFields hands these five to the policy in this order.
    valores_[0] = &Valor(QIFolha, "funfolhasalario", "Salário Base");
    valores_[1] = &Valor(QIFolha, "funfolhaadicional", "Adicional Fixo");
    valores_[2] = &Valor(QIFolha, "funfolhaajudacusto", "Adicional Variável");
    valores_[3] = &Valor(QIFolha, "funfolhadesconto", "Desconto");
    valores_[4] = &Valor(QIFolha, "adiantsalario", "Adiantamentos");
    // Declared but not kept in valores_, so it takes no part in the net salary.
    Valor(QIFolha, "adiantsalariocalculado", "");
    QIFolha->AddField(QStringLiteral("folhaiobs"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Observação"));
    liquido_ = &QIFolha->AddCalcField(QStringLiteral("salarioLiq"), ftFloat)
                    .SetDisplayLabel(QStringLiteral("Salário Liq."))
                    .SetDisplayFormat(QStringLiteral("#,##0.00"))
                    .SetReadOnly(true);
    QIFolha->OnCalcFields = {this, [this](TDataSet &d) { QIFolhaCalcFields(d); }};
}

TDMFolhaPagamento::~TDMFolhaPagamento() = default;

QStringList TDMFolhaPagamento::CamposValores()
{
    return {QStringLiteral("funfolhasalario"), QStringLiteral("funfolhaadicional"),
            QStringLiteral("funfolhaajudacusto"), QStringLiteral("funfolhadesconto"),
            QStringLiteral("adiantsalario")};
}

QList<TItemFolha> TDMFolhaPagamento::Itens()
{
    QList<TItemFolha> itens;
    // A list that is not open gives no items instead of an error.
    if (QIFolha->Active())
        PercorrerLista([this, &itens] { itens << ItemFolhaDaLinha(*QIFolha); });
    return itens;
}

int TDMFolhaPagamento::GravarCabecalho(TCabecalhoFolha &cabecalho)
{
    cabecalho.Cobranca = QFolha->FieldByName(QStringLiteral("folhatccod")).AsInteger();
    return GravarFolhaPagamento(cabecalho, Itens());
}

void TDMFolhaPagamento::AjustarPercentual(TField &campo, double percentual)
{
    // Each row is posted before the walk moves on, and `campo` always refers to the row the walk
    // stands on. It must therefore be a field of QIFolha.
    PercorrerLista([this, &campo, percentual] {
        QIFolha->Edit();
        campo.SetAsFloat(AjustePercentualValor(campo.AsFloat(), percentual));
        QIFolha->Post();
    });
}

void TDMFolhaPagamento::QIFolhaCalcFields(TDataSet &)
{
    liquido_->SetAsFloat(TPoliticaFolhaPagamento(valores_[0]->AsFloat(), valores_[1]->AsFloat(),
                                                 valores_[2]->AsFloat(), valores_[3]->AsFloat(),
                                                 valores_[4]->AsFloat())
                             .SalarioLiquido());
}
