/*
 * Holds one title and its instalments in two linked, cached datasets and enforces the rules a
 * typed title must meet. Scrolling the title reopens the instalment list on its keys. Posting the
 * title checks the instalments first and fixes the final code last; the step after the post then
 * copies that code into the instalment rows, so the instalments must be in QCPRPg before QCPR is
 * posted. Until then a new title lives under code 0, and the column layouts kept from the first
 * empty open spare later new titles a query.
 */
#include "finance/receivables/DMCprCprpg.h"

#include "finance/receivables/ParcelasTitulo.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/ColunasTabela.h"
#include "platform/db/PgLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

namespace {

TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

// Makes the next open of `query` (closed, its parameters set to values no row has) take the
// columns `colunas` keeps, without asking the server; the first time the statement is run and,
// when it gives no row indeed, its columns are kept there.
void AbreSemLinhas(TQuery &query, TPgResult &colunas)
{
    if (colunas) {
        const pg_result *vazias = colunas.get();
        // PG_COPYRES_ATTRS copies the columns and no rows. The query receives a fresh copy, so the
        // kept one can serve the next open too; it is captured by pointer and must still exist
        // when the open happens.
        query.SetNextResult([vazias] { return TPgResult(PQcopyResult(vazias, PG_COPYRES_ATTRS)); });
        return;
    }
    // The statement is bound now, so the parameters have to be set before this call. The function
    // runs at the open and holds references to both arguments, which must outlive it.
    query.SetNextResult([&query, &colunas, comando = query.BoundStatement()] {
        TPgResult lidas = comando.Run(*query.Database());
        // A result with rows still reaches the query, but its layout is not kept, so the next open
        // asks the server again.
        if (PQntuples(lidas.get()) == 0)
            colunas.reset(PQcopyResult(lidas.get(), PG_COPYRES_ATTRS));
        return lidas;
    });
}

} // namespace

QStringList StatusDocumentosContaFixa()
{
    return {QStringLiteral("LA"), QStringLiteral("BA"), QStringLiteral("AN"), QStringLiteral("CS")};
}

QString MensagemContaEfetivada()
{
    return QStringLiteral("Esta conta possui parcelas que já foram efetivadas! Não é possivel "
                          "alterar as parcelas que já foram efetivadas.");
}

// Goes through cde from the account's instalments to their documents. The statuses travel as one
// parameter, the array text {LA,BA,AN,CS} cast to text[], so a status with a comma or brace in it
// would break the literal. An account without linked documents passes.
void VerificaContaAlteravel(const Variant &conta, const Variant &empresa)
{
    if (ExisteRegistroSQL(
            QStringLiteral("select 1 from cde join doc on doccod = cdedoccod and docempparcod = "
                           "cdecprpgcprempparcod where cdecprpgcprcod = :0 and "
                           "cdecprpgcprempparcod = :1 and docsta = any(cast(:2 as text[]))"),
            VarArrayOf(
                {conta, empresa, Variant(u'{' + StatusDocumentosContaFixa().join(u',') + u'}')})))
        throw Exception(MensagemContaEfetivada());
}

TDMCprCprpg::TDMCprCprpg(QObject *owner) : QObject(owner)
{
    QCPR = new TQuery(&dbvux(), this);
    QCPR->setObjectName(QStringLiteral("QCPR"));
    QCPR->SQL().SetText(
        QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
    UsCPR = new TUpdateSQL(this);
    UsCPR->setObjectName(QStringLiteral("UsCPR"));
    // The columns are declared before the labels, required flags and validation handler are set,
    // because Campo finds the fields by name while the query is still closed.
    DeclaraColunasTitulo(*QCPR, *UsCPR,
                         {QStringLiteral("cpr_d_competencia"), QStringLiteral("cprnfcod"),
                          QStringLiteral("cprservcod"), QStringLiteral("cprprovisionado"),
                          QStringLiteral("cprccpcgcccod"), QStringLiteral("cprccpcgpcgcod"),
                          QStringLiteral("cprpcgcod"), QStringLiteral("cpr_ccc_id")});
    Campo(QCPR, "cprcod").SetDisplayLabel(QStringLiteral("Código"));
    Campo(QCPR, "cprempparcod").SetDisplayLabel(QStringLiteral("Empresa"));
    Campo(QCPR, "cprparcod").SetDisplayLabel(QStringLiteral("Parceiro"));
    Campo(QCPR, "cprdocnum").SetDisplayLabel(QStringLiteral("Documento"));
    Campo(QCPR, "cprdocserie").SetDisplayLabel(QStringLiteral("Série"));
    Campo(QCPR, "cprdlan").SetDisplayLabel(QStringLiteral("Dt. Lan."));
    Campo(QCPR, "cprobs").SetDisplayLabel(QStringLiteral("Observação"));
    QCPR->SetCachedUpdates(true);
    QCPR->SetUpdateObject(UsCPR);
    DsCPR = new TDataSource(this);
    DsCPR->setObjectName(QStringLiteral("DsCPR"));
    DsCPR->SetDataSet(QCPR);
    // Without auto edit, typing in a bound control does not start a change; Edit has to be called,
    // which runs QCPRBeforeEdit first.
    DsCPR->SetAutoEdit(false);

    QCPRPg = new TQuery(&dbvux(), this);
    QCPRPg->setObjectName(QStringLiteral("QCPRPg"));
    // A null status compared with "not in" gives null and would drop the row, hence the coalesce.
    // The left join keeps instalments that have no collection type.
    QCPRPg->SQL().SetText(QStringLiteral(
        "select cprpg.*, tc.tcdes from cprpg left join tc on tc.tccod = cprpg.cprpgtccod where "
        "cprpgcprcod = :0 and cprpgcprempparcod = :1 and coalesce(cprpgsta, '') not in ('D', "
        "'X') order by cprpgcod"));
    UsCPRPg = new TUpdateSQL(this);
    UsCPRPg->setObjectName(QStringLiteral("UsCPRPg"));
    // tcdes comes from tc through the join and is no column of cprpg, so it is named apart in the
    // last list.
    DeclaraColunasTabela(*QCPRPg, *UsCPRPg, QStringLiteral("cprpg"),
                         {
                             {"cprpgcprempparcod", ftInteger, 0},
                             {"cprpgcprcod", ftInteger, 0},
                             {"cprpgcod", ftInteger, 0},
                             {"cprpgdvenc", ftDate, 0},
                             {"cprpgv", ftFloat, 0},
                             {"cprpgmultav", ftFloat, 0},
                             {"cprpgmultaperc", ftFloat, 0},
                             {"cprpgmoradiav", ftFloat, 0},
                             {"cprpgmoradiaperc", ftFloat, 0},
                             {"cprpgdescv", ftFloat, 0},
                             {"cprpgdescperc", ftFloat, 0},
                             {"cprpgtccod", ftInteger, 0},
                             {"cprpgsta", ftString, 1},
                             {"cprpgfunparcod", ftInteger, 0},
                             {"cprpgdvenco", ftDate, 0},
                             {"cprpg_d_lanc", ftDate, 0},
                             {"cprpg_d_competencia", ftDate, 0},
                             {"cprpgparc", ftString, 250},
                             {"tcdes", ftString, 40},
                         },
                         {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                          QStringLiteral("cprpgcod")},
                         {QStringLiteral("tcdes")});
    Campo(QCPRPg, "cprpgcod")
        .SetDisplayLabel(QStringLiteral("Número da Parcela"))
        .SetRequired(true);
    Campo(QCPRPg, "cprpgv").SetDisplayLabel(QStringLiteral("Valor da Parcela")).SetRequired(true);
    Campo(QCPRPg, "cprpgtccod")
        .SetDisplayLabel(QStringLiteral("Tipo de Cobrança"))
        .SetRequired(true);
    Campo(QCPRPg, "tcdes").SetDisplayLabel(QStringLiteral("Cobranca"));
    QCPRPg->SetCachedUpdates(true);
    QCPRPg->SetUpdateObject(UsCPRPg);
    DsCPRPg = new TDataSource(this);
    DsCPRPg->setObjectName(QStringLiteral("DsCPRPg"));
    DsCPRPg->SetDataSet(QCPRPg);
    DsCPRPg->SetAutoEdit(false);

    QCPR->AfterScroll = {this, &TDMCprCprpg::QCPRAfterScroll};
    QCPR->OnNewRecord = {this, &TDMCprCprpg::QCPRNewRecord};
    QCPR->BeforeEdit = {this, &TDMCprCprpg::QCPRBeforeEdit};
    QCPR->BeforePost = {this, &TDMCprCprpg::QCPRBeforePost};
    QCPR->AfterPost = {this, &TDMCprCprpg::QCPRAfterPost};
    Campo(QCPR, "cprvt").OnValidate = {this, &TDMCprCprpg::QCPRcprvtValidate};
    QCPRPg->OnNewRecord = {this, &TDMCprCprpg::QCPRPgNewRecord};
    QCPRPg->BeforePost = {this, &TDMCprCprpg::QCPRPgBeforePost};
    DataModuleCreate(this);
}

TDMCprCprpg::~TDMCprCprpg() = default;

void TDMCprCprpg::DataModuleCreate(QObject *)
{
    setObjectName(QString());
}

// The company is the session's, so a code that exists only in another company opens without rows.
// The parameters are set before AbreSemLinhas, which binds them.
void TDMCprCprpg::AbrirConta(int codigo)
{
    QCPR->Close();
    QCPR->Params().SetValues(VarArrayOf({Variant(codigo), Variant(Sessao.CodigoEmpresa)}));
    // Code 0 is a new title's, which no saved title has.
    if (codigo == 0)
        AbreSemLinhas(*QCPR, contaVazia_);
    QCPR->Open();
}

void TDMCprCprpg::QCPRAfterScroll(TDataSet &dataSet)
{
    // A title being inserted (code 0) or none at all has no instalments: when the list is
    // already such an empty one, untouched, it stays as it is.
    const bool semParcelas = dataSet.State() == dsInsert || dataSet.IsEmpty();
    // The flag alone is not enough: typed rows make the list non-empty and deleted ones leave
    // pending updates. Either case forces a reopen, so one new title does not inherit the
    // instalments of another.
    if (semParcelas && parcelasSemLinhas_ && QCPRPg->Active() && QCPRPg->IsEmpty() &&
        !QCPRPg->UpdatesPending())
        return;
    QCPRPg->Close();
    QCPRPg->Params().SetValues(
        VarArrayOf({Campo(&dataSet, "cprcod").Value(), Campo(&dataSet, "cprempparcod").Value()}));
    if (semParcelas)
        AbreSemLinhas(*QCPRPg, parcelasVazias_);
    // If the open below fails, QCPRPg is not active, so the flag set here cannot trigger the
    // shortcut above.
    parcelasSemLinhas_ = semParcelas;
    AbreTabela(*QCPRPg);
}

void TDMCprCprpg::QCPRNewRecord(TDataSet &dataSet)
{
    // Code 0 is a placeholder; QCPRBeforePost replaces it when the title is posted.
    Campo(&dataSet, "cprcod").SetAsInteger(0);
    Campo(&dataSet, "cprempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    Campo(&dataSet, "cprfunparcod").SetAsInteger(Sessao.CodigoUsuario);
    Campo(&dataSet, "cprprev").SetAsString(QStringLiteral("N"));
    // Read once, so emission and launch carry the same moment.
    const QDateTime agora = agora_.isValid() ? agora_ : DataHoraServidor();
    Campo(&dataSet, "cprdemi").SetAsDateTime(agora);
    Campo(&dataSet, "cprdlan").SetAsDateTime(agora);
    Campo(&dataSet, "cprnat").SetAsString(QStringLiteral("A"));
    Campo(&dataSet, "cprdevparcod").SetAsInteger(0);
}

void TDMCprCprpg::QCPRBeforeEdit(TDataSet &dataSet)
{
    // Raising here, before the state changes, keeps the title out of edit.
    VerificaContaAlteravel(Campo(&dataSet, "cprcod").Value(),
                           Campo(&dataSet, "cprempparcod").Value());
}

void TDMCprCprpg::QCPRcprvtValidate(TField &sender)
{
    const TDataSetState estado = QCPR->State();
    if (estado != dsEdit && estado != dsInsert)
        return;
    if (!sender.IsNull() && sender.AsFloat() > 0)
        return;
    // The field keeps 0 (set without coming back here), and the user is brought to it.
    TFieldNotifyEvent validacao = sender.OnValidate;
    // Assigning 0 would call this handler again, which refuses 0 as well and would recurse without
    // end. It is taken off for the assignment and put back on both the normal and the failing
    // path.
    sender.OnValidate = nullptr;
    try {
        sender.SetAsFloat(0);
    } catch (...) {
        sender.OnValidate = validacao;
        throw;
    }
    sender.OnValidate = validacao;
    throw TExcecaoDataSet(QStringLiteral("Valor deve ser maior que zero."), true, &sender);
}

void TDMCprCprpg::VerificaTotalParcelas()
{
    ::VerificaTotalParcelas(*QCPRPg, Campo(QCPR, "cprvt"));
}

void TDMCprCprpg::VerificaOrdemParcelas()
{
    ::VerificaOrdemParcelas(*QCPRPg);
}

void TDMCprCprpg::VerificaContaDuplicada()
{
    // An empty text means no duplicate was found; any other text is the refusal itself.
    const QString texto = TextoContaDuplicada(*QCPR);
    if (!texto.isEmpty())
        throw Exception(texto);
}

// The checks made here come before the code is drawn, so a title they refuse uses up neither a
// reserved code nor a sequence number.
void TDMCprCprpg::QCPRBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsCPR);
    // Instalments saved as "D" or "X" are not loaded, so they do not count here.
    if (QCPRPg->IsEmpty())
        throw Exception(QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    VerificaTotalParcelas();
    VerificaOrdemParcelas();
    const bool inserindo = dataSet.State() == dsInsert;
    // With a batch the check is only queued, and a duplicate is refused when the batch runs, not
    // by this post. Edited titles skip the duplicate check either way.
    if (inserindo && LoteVerificacoes)
        VerificaContaDuplicadaNoLote(*QCPR, *LoteVerificacoes);
    else if (inserindo)
        VerificaContaDuplicada();
    TField &parceiro = Campo(&dataSet, "cprparcod");
    // On an edit the copy follows only a change of partner: going from 10 to 12 stores 12, while
    // an unchanged partner leaves cprdevparcod as it was.
    if (inserindo || parceiro.OldValue() != parceiro.Value())
        Campo(&dataSet, "cprdevparcod").SetValue(parceiro.Value());
    TField &notaFiscal = Campo(&dataSet, "cpr_notafiscal");
    if (notaFiscal.AsString().isEmpty())
        notaFiscal.SetAsString(Campo(&dataSet, "cprdocnum").AsString());
    // Reserved codes go first: with 501 and 502 reserved, two inserts take them in that order and
    // the third asks the sequence, which for company 3 is seq_cpr3.
    if (inserindo && !codigos_.isEmpty())
        Campo(&dataSet, "cprcod").SetAsInteger(codigos_.takeFirst());
    else if (inserindo)
        Campo(&dataSet, "cprcod")
            .SetValue(ProximoValorSequencia(QStringLiteral("seq_cpr") +
                                            Campo(&dataSet, "cprempparcod").AsString()));
}

// The instalments were posted before the title had its code, so each is posted again with it. This
// reruns QCPRPgBeforePost, which also renews the labels with the final number of rows.
void TDMCprCprpg::QCPRAfterPost(TDataSet &dataSet)
{
    const Variant conta = Campo(&dataSet, "cprcod").Value();
    for (QCPRPg->First(); !QCPRPg->Eof(); QCPRPg->Next()) {
        QCPRPg->Edit();
        Campo(QCPRPg, "cprpgcprcod").SetValue(conta);
        QCPRPg->Post();
    }
}

void TDMCprCprpg::QCPRPgNewRecord(TDataSet &dataSet)
{
    Campo(&dataSet, "cprpgcprempparcod").SetValue(Campo(QCPR, "cprempparcod").Value());
    Campo(&dataSet, "cprpgcprcod").SetAsInteger(0);
    Campo(&dataSet, "cprpgmoradiav").SetAsInteger(0);
    Campo(&dataSet, "cprpgdescv").SetAsInteger(0);
    // The starting status depends on the title: cprnfcod 7 gives "A", cprnfcod 0 gives "E".
    Campo(&dataSet, "cprpgsta")
        .SetAsString(Campo(QCPR, "cprnfcod").AsInteger() > 0 ? QStringLiteral("A")
                                                             : QStringLiteral("E"));
    Campo(&dataSet, "cprpg_d_lanc").SetValue(Campo(QCPR, "cprdlan").Value());
}

void TDMCprCprpg::QCPRPgBeforePost(TDataSet &dataSet)
{
    // Written as a negation so that a NaN is refused along with zero and negative values.
    if (!(Campo(&dataSet, "cprpgv").AsFloat() > 0))
        throw Exception(QStringLiteral("O valor da parcela deve ser maior que zero."));
    if (Campo(&dataSet, "cprpgtccod").AsInteger() < 1)
        throw Exception(QStringLiteral("Informe o tipo de cobrança da parcela."));
    Campo(&dataSet, "cprpgfunparcod").SetAsInteger(Sessao.CodigoUsuario);
    const QString tipo = Campo(QCPR, "cprtipo").AsString().trimmed();
    QString parc = Campo(&dataSet, "cprpgcod").AsString();
    // For these two types the label carries the count: instalment 2 in a list of 3 becomes "2 /
    // 3", while other types get just "2".
    if (tipo == QStringLiteral("CPO") || tipo == QStringLiteral("CPF"))
        parc += QStringLiteral(" / ") + QString::number(dataSet.RecordCount());
    Campo(&dataSet, "cprpgparc").SetAsString(parc);
    // For a new title this is still 0 while the instalments are typed; the repost from
    // QCPRAfterPost reads the final code here.
    Campo(&dataSet, "cprpgcprcod").SetValue(Campo(QCPR, "cprcod").Value());
}
