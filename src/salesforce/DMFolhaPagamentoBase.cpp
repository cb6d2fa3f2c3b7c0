/*
 * Holds the life cycle shared by both payroll modules: opening a header, loading its employee
 * list, saving the two and deleting. AbrirFolha comes first, since CarregarFuncionarios takes the
 * payroll code from the open header. Gravar gathers the header and leaves the writing to the
 * derived module's GravarCabecalho, then reopens what was stored. Deletion runs through the
 * dataset's events, with excluindo_ carrying the code from before the delete to after it.
 */
#include "salesforce/DMFolhaPagamentoBase.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

TField &CampoFolha(const TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

} // namespace

TDMFolhaPagamentoBase::TDMFolhaPagamentoBase(QObject *owner, const QString &tipoFolha,
                                             const QString &colunasFolha, const QString &sqlLista)
    : QObject(owner), tipoFolha_(tipoFolha)
{
    // The kind is the screen's constant, "S" or "C", never a typed text; the key stays the only
    // parameter (the registration reopens the query with every parameter 0).
    if (tipoFolha_ != QLatin1String("S") && tipoFolha_ != QLatin1String("C"))
        throw Exception(QStringLiteral("Tipo de folha inválido: ") + tipoFolha_);
    QFolha = new TQuery(&dbvux(), this);
    QFolha->setObjectName(QStringLiteral("QFolha"));
    QFolha->SQL().Add(QStringLiteral("select ") + colunasFolha +
                      QStringLiteral(" from folha where folhacod = :0"));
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
    QFolha->AddField(QStringLiteral("folhadtvenc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt. Venc"))
        .SetRequired(true);
    // Posts and deletes on the header stay in memory, which leaves the real writes to Gravar and
    // QFolhaAfterDelete.
    QFolha->SetCachedUpdates(true);
    dsFolha = new TDataSource(this);
    dsFolha->setObjectName(QStringLiteral("dsFolha"));
    dsFolha->SetDataSet(QFolha);

    QIFolha = new TQuery(&dbvux(), this);
    QIFolha->setObjectName(QStringLiteral("QIFolha"));
    QIFolha->SQL().SetText(sqlLista);
    QIFolha->SetCachedUpdates(true);
    dsIFolha = new TDataSource(this);
    dsIFolha->setObjectName(QStringLiteral("dsIFolha"));
    dsIFolha->SetDataSet(QIFolha);

    QFolha->OnNewRecord = {this, [this](TDataSet &d) { QFolhaNewRecord(d); }};
    QFolha->BeforeDelete = {this, [this](TDataSet &d) { QFolhaBeforeDelete(d); }};
    QFolha->AfterDelete = {this, [this](TDataSet &d) { QFolhaAfterDelete(d); }};
    // EAbort is the exception that shows no message, so a grid trying to append a row is stopped
    // quietly.
    QIFolha->BeforeInsert = {this, [](TDataSet &) { throw EAbort(); }};
}

TDMFolhaPagamentoBase::~TDMFolhaPagamentoBase() = default;

int TDMFolhaPagamentoBase::CodigoFolha() const
{
    // 0 stands both for a closed header and for a new one not saved yet.
    return QFolha->Active() ? CampoFolha(QFolha, "folhacod").AsInteger() : 0;
}

void TDMFolhaPagamentoBase::AbrirFolha(int folhacod)
{
    QFolha->Close();
    QFolha->Params()[0].SetAsInteger(folhacod);
    QFolha->Open();
}

void TDMFolhaPagamentoBase::CarregarFuncionarios(int mes, int ano)
{
    // Closed before the test, so an invalid period leaves no list on screen instead of the
    // previous one. Months 1 to 14 are accepted; 0 or 15 stops here.
    QIFolha->Close();
    if (mes < 1 || mes > 14 || ano <= 0)
        return;
    QIFolha->Params().SetValues(ParametrosFuncionariosFolha(CodigoFolha(), mes, ano));
    QIFolha->Open();
}

TField &TDMFolhaPagamentoBase::AdicionaCamposLista()
{
    // The mark's field is returned because a derived module may keep it, as the complete payroll
    // does.
    TField &chk = QIFolha->AddField(QStringLiteral("chk"), ftString, 1).SetDisplayLabel(QString());
    QIFolha->AddField(QStringLiteral("funparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód.Func"))
        .SetReadOnly(true);
    QIFolha->AddField(QStringLiteral("pardes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Funcionário"))
        .SetReadOnly(true);
    QIFolha->AddField(QStringLiteral("funcentrocustocod"), ftInteger);
    QIFolha->AddField(QStringLiteral("folhaivalida"), ftString, 1);
    return chk;
}

void TDMFolhaPagamentoBase::PercorrerLista(const std::function<void()> &linha)
{
    // Settles an edit in progress first, so the walk sees the values just typed; the position is
    // taken only after that.
    QIFolha->CheckBrowseMode();
    const TBookmark posicao = QIFolha->Bookmark();
    QIFolha->DisableControls();
    try {
        for (QIFolha->First(); !QIFolha->Eof(); QIFolha->Next())
            linha();
        // The position is restored only while it still exists; an empty list has none.
        if (QIFolha->BookmarkValid(posicao))
            QIFolha->GotoBookmark(posicao);
    } catch (...) {
        // Freezing is counted, so each DisableControls needs its EnableControls, on failure too.
        // After an exception the list stays on the row that failed, because the restore above was
        // skipped.
        QIFolha->EnableControls();
        throw;
    }
    QIFolha->EnableControls();
}

int TDMFolhaPagamentoBase::Gravar()
{
    // Brings the text still in the active control into the record without posting it. The header
    // stays in edit, and the required fields are tested on what the user sees.
    QFolha->UpdateRecord();
    VerificaCamposObrigatorios(*dsFolha);
    TCabecalhoFolha c;
    c.Codigo = CampoFolha(QFolha, "folhacod").AsInteger();
    c.Descricao = CampoFolha(QFolha, "folhades").AsString();
    c.Mes = CampoFolha(QFolha, "folhames").AsInteger();
    c.Ano = CampoFolha(QFolha, "folhaano").AsInteger();
    c.Tipo = tipoFolha_;
    c.Vencimento = CampoFolha(QFolha, "folhadtvenc").AsDateTime();
    // An exception here leaves before the Cancel below, which is what keeps the typed header. For
    // a new payroll the code passed in is 0 and the returned one is used from here on.
    const int codigo = GravarCabecalho(c);
    // The typed values are already stored, so the pending edit and the cache are dropped before
    // reopening; the row then shown comes from the database.
    QFolha->Cancel();
    QFolha->CancelUpdates();
    AbrirFolha(codigo);
    return codigo;
}

void TDMFolhaPagamentoBase::QFolhaNewRecord(TDataSet &dataSet)
{
    // Code 0 marks a header not stored yet; CodigoFolha and the delete both rely on it.
    CampoFolha(&dataSet, "folhacod").SetAsInteger(0);
    CampoFolha(&dataSet, "folhasta").SetAsString(QStringLiteral("A"));
    // FindField gives null where FieldByName would raise. The simple payroll declares folhatipo,
    // the complete one does not.
    if (TField *tipo = dataSet.FindField(QStringLiteral("folhatipo")))
        tipo->SetAsString(tipoFolha_);
}

void TDMFolhaPagamentoBase::QFolhaBeforeDelete(TDataSet &dataSet)
{
    // Once the row is gone the dataset stands elsewhere, so the code has to be read now.
    excluindo_ = CampoFolha(&dataSet, "folhacod").AsInteger();
}

void TDMFolhaPagamentoBase::QFolhaAfterDelete(TDataSet &dataSet)
{
    // A header with code 0 has nothing stored, so only the cache is settled. Otherwise the
    // database delete comes first: if it succeeds, CommitUpdates forgets the cached deletion; if
    // it fails, CancelUpdates brings the row back and the error goes on to the caller.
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
