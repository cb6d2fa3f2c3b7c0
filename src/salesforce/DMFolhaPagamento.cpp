#include "salesforce/DMFolhaPagamento.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

TField &Campo(const TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

TField &Valor(TQuery *q, const char *nome, const char *rotulo)
{
    return q->AddField(QString::fromLatin1(nome), ftFloat)
        .SetDisplayLabel(QString::fromUtf8(rotulo))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("##0.00"));
}

} // namespace

TDMFolhaPagamento::TDMFolhaPagamento(QObject *owner, const QString &tipoFolha)
    : QObject(owner), tipoFolha_(tipoFolha)
{
    QFolha = new TQuery(&dbvux(), this);
    QFolha->setObjectName(QStringLiteral("QFolha"));
    QFolha->SQL().Add(QStringLiteral("select * from folha where folhacod = :0"));
    // The kind is the screen's constant, "S" or "C", never a typed text; the key stays the only
    // parameter (the registration reopens the query with every parameter 0).
    if (tipoFolha_ != QLatin1String("S") && tipoFolha_ != QLatin1String("C"))
        throw Exception(QStringLiteral("Tipo de folha inválido: ") + tipoFolha_);
    QFolha->SQL().Add(QStringLiteral("and folhatipo = '") + tipoFolha_ + QLatin1Char('\''));
    QFolha->AddField(QStringLiteral("folhacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QFolha->AddField(QStringLiteral("folhacadusuparcod"), ftInteger);
    QFolha->AddField(QStringLiteral("folhacadhorario"), ftDateTime);
    QFolha->AddField(QStringLiteral("folhaaltusuparcod"), ftInteger);
    QFolha->AddField(QStringLiteral("folhaalthorario"), ftDateTime);
    QFolha->AddField(QStringLiteral("folhades"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QFolha->AddField(QStringLiteral("folhames"), ftInteger).SetDisplayLabel(QStringLiteral("Mês"));
    QFolha->AddField(QStringLiteral("folhaano"), ftInteger).SetDisplayLabel(QStringLiteral("Ano"));
    QFolha->AddField(QStringLiteral("folhasta"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Status"));
    QFolha->AddField(QStringLiteral("folhacontacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Conta"));
    QFolha->AddField(QStringLiteral("folhatccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cobrança"))
        .SetRequired(tipoFolha_ == QLatin1String("S"));
    QFolha->AddField(QStringLiteral("folhadtvenc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt. Venc"))
        .SetRequired(true);
    QFolha->AddField(QStringLiteral("folhatipo"), ftString, 1);
    QFolha->SetCachedUpdates(true);
    dsFolha = new TDataSource(this);
    dsFolha->setObjectName(QStringLiteral("dsFolha"));
    dsFolha->SetDataSet(QFolha);

    QIFolha = new TQuery(&dbvux(), this);
    QIFolha->setObjectName(QStringLiteral("QIFolha"));
    QIFolha->SQL().SetText(SQLFuncionariosFolha);
    QIFolha->AddField(QStringLiteral("chk"), ftString, 1).SetDisplayLabel(QString());
    QIFolha->AddField(QStringLiteral("funparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód.Func"))
        .SetReadOnly(true);
    QIFolha->AddField(QStringLiteral("pardes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Funcionário"))
        .SetReadOnly(true);
    QIFolha->AddField(QStringLiteral("funcentrocustocod"), ftInteger);
    QIFolha->AddField(QStringLiteral("folhaivalida"), ftString, 1);
    valores_[0] = &Valor(QIFolha, "funfolhasalario", "Salário Base");
    valores_[1] = &Valor(QIFolha, "funfolhaadicional", "Adicional Fixo");
    valores_[2] = &Valor(QIFolha, "funfolhaajudacusto", "Adicional Variável");
    valores_[3] = &Valor(QIFolha, "funfolhadesconto", "Desconto");
    valores_[4] = &Valor(QIFolha, "adiantsalario", "Adiantamentos");
    Valor(QIFolha, "adiantsalariocalculado", "");
    QIFolha->AddField(QStringLiteral("folhaiobs"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Observação"));
    liquido_ = &QIFolha->AddCalcField(QStringLiteral("salarioLiq"), ftFloat)
                    .SetDisplayLabel(QStringLiteral("Salário Liq."))
                    .SetDisplayFormat(QStringLiteral("#,##0.00"))
                    .SetReadOnly(true);
    QIFolha->SetCachedUpdates(true);
    dsIFolha = new TDataSource(this);
    dsIFolha->setObjectName(QStringLiteral("dsIFolha"));
    dsIFolha->SetDataSet(QIFolha);

    QFolha->OnNewRecord = {this, [this](TDataSet &d) { QFolhaNewRecord(d); }};
    QFolha->BeforeDelete = {this, [this](TDataSet &d) { QFolhaBeforeDelete(d); }};
    QFolha->AfterDelete = {this, [this](TDataSet &d) { QFolhaAfterDelete(d); }};
    QIFolha->OnCalcFields = {this, [this](TDataSet &d) { QIFolhaCalcFields(d); }};
    QIFolha->BeforeInsert = {this, [](TDataSet &) { throw EAbort(); }};
}

TDMFolhaPagamento::~TDMFolhaPagamento() = default;

int TDMFolhaPagamento::CodigoFolha() const
{
    return QFolha->Active() ? Campo(QFolha, "folhacod").AsInteger() : 0;
}

QStringList TDMFolhaPagamento::CamposValores()
{
    return {QStringLiteral("funfolhasalario"), QStringLiteral("funfolhaadicional"),
            QStringLiteral("funfolhaajudacusto"), QStringLiteral("funfolhadesconto"),
            QStringLiteral("adiantsalario")};
}

void TDMFolhaPagamento::AbrirFolha(int folhacod)
{
    QFolha->Close();
    QFolha->Params()[0].SetAsInteger(folhacod);
    QFolha->Open();
}

void TDMFolhaPagamento::CarregarFuncionarios(int mes, int ano)
{
    QIFolha->Close();
    if (mes < 1 || mes > 14 || ano <= 0)
        return;
    QIFolha->Params().SetValues(ParametrosFuncionariosFolha(CodigoFolha(), mes, ano));
    QIFolha->Open();
}

void TDMFolhaPagamento::PercorrerLista(const std::function<void()> &linha)
{
    QIFolha->CheckBrowseMode();
    const TBookmark posicao = QIFolha->Bookmark();
    QIFolha->DisableControls();
    try {
        for (QIFolha->First(); !QIFolha->Eof(); QIFolha->Next())
            linha();
        if (QIFolha->BookmarkValid(posicao))
            QIFolha->GotoBookmark(posicao);
    } catch (...) {
        QIFolha->EnableControls();
        throw;
    }
    QIFolha->EnableControls();
}

QList<TItemFolha> TDMFolhaPagamento::Itens()
{
    QList<TItemFolha> itens;
    if (QIFolha->Active())
        PercorrerLista([this, &itens] { itens << ItemFolhaDaLinha(*QIFolha); });
    return itens;
}

int TDMFolhaPagamento::Gravar()
{
    QFolha->UpdateRecord();
    VerificaCamposObrigatorios(*dsFolha);
    TCabecalhoFolha c;
    c.Codigo = Campo(QFolha, "folhacod").AsInteger();
    c.Descricao = Campo(QFolha, "folhades").AsString();
    c.Mes = Campo(QFolha, "folhames").AsInteger();
    c.Ano = Campo(QFolha, "folhaano").AsInteger();
    c.Tipo = tipoFolha_;
    c.Cobranca = Campo(QFolha, "folhatccod").AsInteger();
    c.Vencimento = Campo(QFolha, "folhadtvenc").AsDateTime();
    const int codigo = GravarFolhaPagamento(c, Itens());
    QFolha->Cancel();
    QFolha->CancelUpdates();
    AbrirFolha(codigo);
    return codigo;
}

void TDMFolhaPagamento::AjustarPercentual(TField &campo, double percentual)
{
    PercorrerLista([this, &campo, percentual] {
        QIFolha->Edit();
        campo.SetAsFloat(AjustePercentualValor(campo.AsFloat(), percentual));
        QIFolha->Post();
    });
}

void TDMFolhaPagamento::QFolhaNewRecord(TDataSet &dataSet)
{
    Campo(&dataSet, "folhacod").SetAsInteger(0);
    Campo(&dataSet, "folhasta").SetAsString(QStringLiteral("A"));
    Campo(&dataSet, "folhatipo").SetAsString(tipoFolha_);
}

void TDMFolhaPagamento::QFolhaBeforeDelete(TDataSet &dataSet)
{
    excluindo_ = Campo(&dataSet, "folhacod").AsInteger();
}

void TDMFolhaPagamento::QFolhaAfterDelete(TDataSet &dataSet)
{
    try {
        if (excluindo_ > 0)
            ExcluirFolhaPagamento(excluindo_);
        dataSet.CommitUpdates();
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}

void TDMFolhaPagamento::QIFolhaCalcFields(TDataSet &)
{
    liquido_->SetAsFloat(TPoliticaFolhaPagamento(valores_[0]->AsFloat(), valores_[1]->AsFloat(),
                                                 valores_[2]->AsFloat(), valores_[3]->AsFloat(),
                                                 valores_[4]->AsFloat())
                             .SalarioLiquido());
}
