/*
 * Loads and saves one account with its instalments, and cancels or restores it together with its
 * linked documents. On a save, the before-post handler fills in the user, the total and the key,
 * and the detail step copies that key to the instalments and saves them. Cancelling and undoing
 * each run in one transaction and work through separate instalment and document modules. They
 * share the marks cprpgcancconta and doccancconta: cancelling sets them on what it changes, and
 * undoing restores what carries them and clears them.
 */
#include "finance/receivables/DMCPR.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ColunasTabela.h"
#include "finance/receivables/DMCprpg.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <memory>

TDMCPR::TDMCPR(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    Q().SQL().SetText(QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
    // These columns can be read, but a save through this module doesn't write them, so the values
    // already stored in them stay as they are.
    DeclaraColunasTitulo(Q(), US(),
                         {QStringLiteral("cpr_d_competencia"), QStringLiteral("cprnfcod"),
                          QStringLiteral("cprservcod"), QStringLiteral("cprctecod"),
                          QStringLiteral("cprfolhacod"), QStringLiteral("cprprovisionado"),
                          QStringLiteral("cprccpcgcccod"), QStringLiteral("cprccpcgpcgcod"),
                          QStringLiteral("cprpcgcod"), QStringLiteral("cpr_ccc_id")});
    DataModuleCreate();
    SetNomeRegistro(QStringLiteral("a Conta "));
    SetReferenciasOpcionais({QStringLiteral("cprrcaparcod")}); // no seller

    // The handler already installed is kept and called second; replacing it outright would lose
    // the base's own steps before a post.
    const TDataSetNotifyEvent base = Q().BeforePost;
    Q().BeforePost = [this, base](TDataSet &d) {
        QBeforePostCPR(d);
        if (base)
            base(d);
    };
}

TDMCPR::~TDMCPR()
{
    // The handler captures this, so it is removed before the base part is destroyed; a post during
    // that time would otherwise call into an object already gone.
    Q().BeforePost = nullptr;
}

TDMCprpg *TDMCPR::getCprpg()
{
    // The QPointer turns null when the module is destroyed by its owner, so a later call makes a
    // new one instead of using a dangling pointer.
    if (!cprpg_) {
        // Owned like this module; a module without an owner keeps it itself.
        cprpg_ = new TDMCprpg(parent() ? parent() : this);
        cprpg_->AbrirComFiltro(
            QStringLiteral(" cprpgcprcod =:0 and cprpgcprempparcod =:1"),
            VarArrayOf({Q().FieldByName(QStringLiteral("cprcod")).Value(),
                        Q().FieldByName(QStringLiteral("cprempparcod")).Value()}));
    }
    return cprpg_;
}

void TDMCPR::QBeforePostCPR(TDataSet &dataSet)
{
    const QString empresa = dataSet.FieldByName(QStringLiteral("cprempparcod")).AsString();
    // The base's required-field check and key come after; the key is taken here from the
    // company's own sequence, so the base finds it set.
    VerificaCamposObrigatorios(Ds());
    dataSet.FieldByName(QStringLiteral("cprfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    dataSet.FieldByName(QStringLiteral("cprdevparcod"))
        .SetValue(dataSet.FieldByName(QStringLiteral("cprparcod")).Value());
    // The account's value is recomputed on each post, so a cprvt typed in is overwritten:
    // instalments of 100 and 50 give 150, and none gives 0. Rows count whatever their cprpgsta.
    // The loop leaves the instalments at their end.
    double total = 0;
    TQuery &parcelas = getCprpg()->Q();
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        total += parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat();
    dataSet.FieldByName(QStringLiteral("cprvt")).SetAsFloat(total);
    TField &chave = dataSet.FieldByName(QStringLiteral("cprcod"));
    // A number is drawn only for a new account whose code is still 0; company 2 uses seq_cpr2. The
    // company must therefore be set before the post.
    if (dataSet.State() == dsInsert && chave.AsFloat() == 0)
        chave.SetValue(ProximoValorSequencia(QStringLiteral("seq_cpr") + empresa));
}

void TDMCPR::GravaDetalhes()
{
    TDMCprpg *modulo = getCprpg();
    TQuery &parcelas = modulo->Q();
    const Variant conta = Q().FieldByName(QStringLiteral("cprcod")).Value();
    const Variant empresa = Q().FieldByName(QStringLiteral("cprempparcod")).Value();
    // Instalments entered before the account was posted could not know its code, so the keys are
    // stamped on each row here, before the module is saved.
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        parcelas.Edit();
        parcelas.FieldByName(QStringLiteral("cprpgcprcod")).SetValue(conta);
        parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).SetValue(empresa);
        parcelas.Post();
    }
    modulo->Gravar(false);
}

bool TDMCPR::CancelarConta()
{
    const Variant conta = Q().FieldByName(QStringLiteral("cprcod")).Value();
    const Variant empresa = Q().FieldByName(QStringLiteral("cprempparcod")).Value();
    TControleTransacao::Iniciar(this);
    try {
        // What is already cancelled or deleted stays as it is; what this cancels is marked, so
        // that undoing the cancellation restores only that. Each instalment is cancelled in a
        // module of its own: the rows a module applied inside this transaction stay pending
        // until the commit, and a second save of the same module would apply them again.
        QList<Variant> abertas;
        // The keys are copied out first, in the order instalment, account, company, which also
        // matches :0 to :2 of the update below.
        TQuery &parcelas = getCprpg()->Q();
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            if (parcelas.FieldByName(QStringLiteral("cprpgsta")).AsString() != QStringLiteral("X"))
                abertas << VarArrayOf(
                    {parcelas.FieldByName(QStringLiteral("cprpgcod")).Value(),
                     parcelas.FieldByName(QStringLiteral("cprpgcprcod")).Value(),
                     parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).Value()});
        TDMCprpg parcela(this);
        for (const Variant &chave : std::as_const(abertas)) {
            parcela.Abrir(chave);
            ExecutaSQL(QStringLiteral("update cprpg set cprpgcancconta = 'S' where cprpgcod = :0 "
                                      "and cprpgcprcod = :1 and cprpgcprempparcod = :2"),
                       chave);
            parcela.CancelarParcela();
        }
        // A document linked to three instalments comes back once, because the links are tested
        // with "in" rather than joined. The coalesce keeps a document with a null docsta, since
        // null <> 'EX' would not be true.
        const std::unique_ptr<TQuery> documentos = AbreConsultaSQL(
            QStringLiteral("select docempparcod, doccod, docv, docdescb, docjurosb, docsta, docnum "
                           "from doc where doccod in (select distinct cdedoccod from cde where "
                           "cdecprpgcprcod = :0 and cdecprpgcprempparcod = :1) and docempparcod "
                           "= :1 and coalesce(docsta, '') <> 'EX' order by doccod"),
            VarArrayOf({conta, empresa}));
        TDMDoc doc(this);
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            const Variant chave =
                VarArrayOf({documentos->FieldByName(QStringLiteral("doccod")).Value(),
                            documentos->FieldByName(QStringLiteral("docempparcod")).Value()});
            doc.Abrir(chave);
            doc.ExcluirDocumento();
            // Documents already at "EX" were left out by the query and get no mark here, which
            // keeps them deleted when the cancellation is undone.
            ExecutaSQL(QStringLiteral("update doc set doccancconta = 'S' where doccod = :0 and "
                                      "docempparcod = :1"),
                       chave);
        }
        TControleTransacao::Confirmar(this);
    } catch (...) {
        // The exception goes on to the caller after the cancel, so a failure can't be mistaken for
        // the normal false result.
        TControleTransacao::Cancelar(this);
        throw;
    }
    Q().CommitUpdates();
    // The kept instalments module shows the account as it now is.
    getCprpg()->AbrirComParametros(
        VarArrayOf({Q().FieldByName(QStringLiteral("cprcod")).Value(),
                    Q().FieldByName(QStringLiteral("cprempparcod")).Value()}));
    return false;
}

bool TDMCPR::EstornarCancelamentoConta()
{
    auto parcela = std::make_unique<TDMCprpg>(this);
    auto doc = std::make_unique<TDMDoc>(this);
    TControleTransacao::Iniciar(this);
    try {
        // The left joins keep instalments without a document. Their cdedoccod is null, for which
        // the > 0 test isn't true, so sta is 'A'; with document 12 it is 'E'. An instalment linked
        // to two documents gives two rows.
        const std::unique_ptr<TQuery> linhas = AbreConsultaSQL(
            QStringLiteral(
                "select cprpgcprempparcod,cprpgcprcod,cprpgcod,cdedoccod, case when cdedoccod > "
                "0 then 'E' else 'A' end as sta, cprpgcancconta, doccancconta from cpr join cprpg "
                "on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod left join cde on "
                "cdecprpgcprempparcod = cprpgcprempparcod and cdecprpgcprcod = cprpgcprcod and "
                "cdecprpgcod = cprpgcod left join doc on doccod = cdedoccod and docempparcod = "
                "cprpgcprempparcod where cprcod = :0 and cprempparcod = :1 order by cprpgcod, "
                "cdedoccod"),
            VarArrayOf({Q().FieldByName(QStringLiteral("cprcod")).Value(),
                        Q().FieldByName(QStringLiteral("cprempparcod")).Value()}));
        TQuery &l = *linhas;
        for (l.First(); !l.Eof(); l.Next()) {
            const Variant empresa = l.FieldByName(QStringLiteral("cprpgcprempparcod")).Value();
            const int documento = l.FieldByName(QStringLiteral("cdedoccod")).AsInteger();
            // The document is judged by its own mark, ahead of the instalment's test below, so it
            // is restored even on a row whose instalment was not cancelled with the account.
            if (documento > 0 &&
                l.FieldByName(QStringLiteral("doccancconta")).AsString() == QStringLiteral("S")) {
                const Variant chave = VarArrayOf({Variant(documento), empresa});
                doc->Abrir(chave);
                doc->ReativarDocumento();
                ExecutaSQL(QStringLiteral("update doc set doccancconta = null where doccod = :0 "
                                          "and docempparcod = :1"),
                           chave);
            }
            // An instalment cancelled on its own before the account has no mark and stays
            // cancelled.
            if (l.FieldByName(QStringLiteral("cprpgcancconta")).AsString() != QStringLiteral("S"))
                continue;
            parcela->Abrir(
                VarArrayOf({l.FieldByName(QStringLiteral("cprpgcod")).Value(),
                            l.FieldByName(QStringLiteral("cprpgcprcod")).Value(), empresa}));
            parcela->Alterar();
            parcela->Q()
                .FieldByName(QStringLiteral("cprpgsta"))
                .SetValue(l.FieldByName(QStringLiteral("sta")).Value());
            parcela->Q().FieldByName(QStringLiteral("cprpgobs")).SetValue(Variant::Null());
            parcela->Gravar(false);
        }
        // A mark left behind would make a later undo also bring back an instalment that had since
        // been cancelled on its own.
        ExecutaSQL(QStringLiteral("update cprpg set cprpgcancconta = null where cprpgcprcod = :0 "
                                  "and cprpgcprempparcod = :1 and cprpgcancconta is not null"),
                   VarArrayOf({Q().FieldByName(QStringLiteral("cprcod")).Value(),
                               Q().FieldByName(QStringLiteral("cprempparcod")).Value()}));
        TControleTransacao::Confirmar(this);
    } catch (...) {
        TControleTransacao::Cancelar(this);
        throw;
    }
    return false;
}
