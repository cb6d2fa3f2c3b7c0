/*
 * Edits receivable accounts and keeps the documents behind their instalments in step, with cde
 * linking each instalment to its doc rows. AlteraTitulo checks the account before editing starts;
 * at save time AntesDeGravar repeats the check under locks, updates the linked documents and
 * closes those of removed instalments. Once the instalments are written, GeraDocumentos walks them
 * and creates or replaces documents. These steps depend on each other and on the save's single
 * transaction, because a failure halfway must undo them together. Documents with status EX or RN
 * count as closed and are passed over throughout.
 */
#include "finance/receivables/FormCRecebCad.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMCprCprpg.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "sales/EstornoMovimentoCaixa.h"

#include <QSet>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormCRecebCad> FormCRecebCad;

namespace {

// Shared by the configuration and by RegistrarProjetoConta, so the screen asks for the same report
// name that is registered.
const QString ProjetoContaNavegador = QStringLiteral("Conta.RAV");

// Works on a copy of the receivables configuration: fields not set here keep that screen's values,
// and its own configuration is unaffected.
TConfiguracaoTitulo ConfiguracaoConta(TConfiguracaoTitulo c)
{
    c.Nome = QStringLiteral("FormCRecebCad");
    c.Caption = QStringLiteral("Manutenção de Contas A Receber");
    c.Titulo = QStringLiteral("CONTAS A RECEBER [v15.03.13.01]");
    c.Ajuda = 98;
    // The right-hand texts return in the constructor as display labels of the QueryCPR fields, so
    // change both places together.
    c.Rotulos = {
        {QStringLiteral("Cod.Parceiro"), QStringLiteral("Parceiro")},
        {QStringLiteral("Obs"), QStringLiteral("Observação")},
        {QStringLiteral("Dt.Lanc"), QStringLiteral("Dt.Lançamento")},
        {QStringLiteral("Valor"), QStringLiteral("Valor Total")},
        {QStringLiteral("Documento"), QStringLiteral("N.Fiscal")},
        {QStringLiteral("Nota Fiscal (Complementar)"), QStringLiteral("Número - Complementar")}};
    c.ConfirmaGravacao = false;
    c.AguardeGravacao = true;
    c.PerguntaDuplicidade = false;
    // "Alterar" edits here (VerificaContaAlteravel decides); nothing is handed over.
    c.DocumentosRenegociacao.clear();
    c.PerguntaRenegociacao.clear();
    c.AbreRenegociacao = nullptr;
    c.FormRenegociacao.clear();
    c.TipoBaixa.clear();
    c.TextoNaoEfetivado.clear();
    c.Projeto = ProjetoContaNavegador;
    // The same literal is passed on registration in RegistrarProjetoConta; the two have to agree.
    c.PrefixoImpressao = QStringLiteral("RvQConta");
    return c;
}

// Takes the base dataset type so it serves both the account and its instalments, and returns the
// Variant unconverted, ready to be bound as a parameter.
Variant CampoConta(TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).Value();
}

// A document's new status with its history row (the server's time, the user) and, when given,
// a note appended to its observation.
void MudaSituacaoDocumento(int empresa, int documento, const QString &status,
                           const QString &nota = QString())
{
    // The coalesce is needed because NULL joined to text gives NULL, which would lose the note. An
    // observation "abc" with the note " - x" becomes "abc - x".
    ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdsta = now(), docobs = case when "
                              "cast(:1 as text) = '' then docobs else coalesce(docobs, '') || :1 "
                              "end where doccod = :2 and docempparcod = :3"),
               VarArrayOf({Variant(status), Variant(nota), Variant(documento), Variant(empresa)}));
    // The history row repeats the status just written, so both statements belong in one
    // transaction; otherwise a document could change status without a trace in docs.
    ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
                              "docsfunparcod) values (:0, :1, :2, now(), :3)"),
               VarArrayOf({Variant(empresa), Variant(documento), Variant(status),
                           Variant(Sessao.CodigoUsuario)}));
}

// Reverses the document's live movements (never half of a transfer, whose cxmvdoccod names the
// other half) through the program's one reversal, which refuses a closed day.
void EstornaMovimentosDocumento(int empresa, int documento)
{
    // The codes are collected and the query is released before the first reversal, so the loop
    // does not read cxmv while EstornarMovimento works on it.
    QList<int> movimentos;
    {
        // The left join keeps movements without a type, and the coalesce calls let null statuses,
        // types and transfer ids pass; a plain comparison with NULL would drop those movements
        // silently.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select cxmvcod from cxmv left join tcxmv on tcxmvcod = cxmvtcxmvcod "
                           "where cxmvempparcod = :0 and cxmvdoccod = :1 and coalesce(cxmvsta, "
                           "'') <> 'X' and coalesce(tcxmvsigla, '') <> 'TR' and "
                           "coalesce(cxmv_cheq_id_transf, 0) = 0 order by cxmvcod"),
            VarArrayOf({Variant(empresa), Variant(documento)}));
        for (q->First(); !q->Eof(); q->Next())
            movimentos << q->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    }
    // Movements are reversed one by one in code order. If a later one throws, the earlier
    // reversals are undone only by rolling back the caller's transaction.
    for (const int movimento : std::as_const(movimentos))
        EstornarMovimento(empresa, movimento,
                          QStringLiteral("Estorno: a parcela do documento ") +
                              QString::number(documento) +
                              QStringLiteral(" foi excluída na tela de Conta"),
                          Variant::Null());
}

// Two nulls count as the same day and a null against a date as different. The time is ignored, so
// 10 March 00:00 equals 10 March 15:30.
bool MesmoDiaConta(const TField &a, const TField &b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    return a.AsDateTime().date() == b.AsDateTime().date();
}

// Compares whole cents, so binary fractions in the doubles do not look like a change: 10.004 and
// 10.00 both give 1000, while 10.01 gives 1001.
bool MesmoValorConta(const TField &a, const TField &b)
{
    return qRound64(a.AsFloat() * 100) == qRound64(b.AsFloat() * 100);
}

} // namespace

// The base class receives the adapted configuration and must have built QueryCPR with its fields
// by the time the body runs, since the labels are set on them here.
TFormCRecebCad::TFormCRecebCad(QWidget *parent)
    : TFormCPRRec(ConfiguracaoConta(ConfiguracaoContasReceber()), parent)
{
    tbBaixar->setVisible(false);
    TabResumo->SetTabVisible(false);
    // The entry page is activated explicitly because the summary page has just been hidden and
    // must not be the one in front.
    PageControl1->SetActivePage(TabCadastro);
    for (const auto &[campo, rotulo] :
         {std::pair{"cprparcod", "Parceiro"}, std::pair{"cprdocnum", "N.Fiscal"},
          std::pair{"cpr_notafiscal", "Número - Complementar"},
          std::pair{"cprdlan", "Dt.Lançamento"}, std::pair{"cprvt", "Valor Total"},
          std::pair{"cprobs", "Observação"}, std::pair{"cprrcaparcod", "R.C.A."}})
        QueryCPR->FieldByName(QString::fromLatin1(campo))
            .SetDisplayLabel(QString::fromUtf8(rotulo));
}

TFormCRecebCad::~TFormCRecebCad() = default;

// ---------------------------------------------------------------- alter and search

void TFormCRecebCad::AlteraTitulo()
{
    // VerificaContaAlteravel refuses by throwing; the reason is shown as a warning and the dataset
    // never enters edit mode. The answer can become stale while the user types, so AntesDeGravar
    // checks again.
    try {
        VerificaContaAlteravel(CampoConta(*QueryCPR, "cprcod"),
                               CampoConta(*QueryCPR, "cprempparcod"));
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    QueryCPR->Edit();
}

// The company number is written into the text so that :0, the search pattern, stays the only
// parameter. Each live instalment gives a row: accounts run from the highest code down,
// instalments within an account upwards.
QString TFormCRecebCad::SQLBusca(int empresa)
{
    return QStringLiteral(
               "select cprcod as Código, cprempparcod as Empresa, case when coalesce(cprpgparc, "
               "'') <> '' then cast(cprdocnum as varchar(20)) || '-' || cprpgparc else "
               "cast(cprdocnum as varchar(20)) end as Documento, cprdocserie as Série, cprdlan "
               "as Lançamento, cprparcod as Parceiro, pardes as Razao, parfan as fantasia, "
               "round(cprvt, 2) as Valor_total, round(cprpgv, 2) as Valor_parcela, cprpgdvenc as "
               "Vencimento, cprpgnn as NossoNumero, cprobs as Observação, cpr_notafiscal from "
               "cpr join par on parcod = cprparcod join cprpg on cprpgcprcod = cprcod and "
               "cprpgcprempparcod = cprempparcod where cprtipo in ('CRC','CRO','CRV') and "
               "cprempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and coalesce(cprpgsta, '') <> 'X' and cast(cprcod as varchar(254)) "
                          "like :0 order by cprcod desc, cprpgcod");
}

void TFormCRecebCad::BuscaTitulo()
{
    // The company comes from the session, so accounts of other companies are left out.
    PesquisaRegistro(SQLBusca(Sessao.CodigoEmpresa), DsCPR, nullptr, true);
}

// ---------------------------------------------------------------- save

void TFormCRecebCad::AntesDeGravar(bool inserindo)
{
    // A new account has no documents to lock or align yet; GeraDocumentos creates them after the
    // instalments are saved.
    if (inserindo)
        return;
    // The order here is code, then company, matching :0 and :1 of the query below; the other
    // methods mostly bind the company first.
    const Variant chave =
        VarArrayOf({CampoConta(*QueryCPR, "cprcod"), CampoConta(*QueryCPR, "cprempparcod")});
    // Distinct because one document may be linked to several instalments of the account, and it
    // needs locking only once.
    QList<int> codigos;
    {
        const std::unique_ptr<TQuery> q =
            AbreConsultaSQL(QStringLiteral("select distinct cdedoccod from cde where "
                                           "cdecprpgcprcod = :0 and cdecprpgcprempparcod = :1 "
                                           "order by cdedoccod"),
                            chave);
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->FieldByName(QStringLiteral("cdedoccod")).AsInteger();
    }
    // Read again under the locks: effectivated, settled, anticipated or in custody since the
    // account was opened refuses the save.
    const QStringList fixos = StatusDocumentosContaFixa();
    // A single fixed document refuses the whole save. The check comes before the two calls below,
    // so nothing has been changed by them when it throws.
    for (const TDMDoc::TSituacaoDocumento &s : TDMDoc::TravaDocumentos(codigos))
        if (fixos.contains(s.Status))
            throw Exception(MensagemContaEfetivada());
    // Comes before the removal, which deletes the cde links this update follows. A document about
    // to be closed thus first takes the current observation, and the exclusion note is appended to
    // that.
    AtualizaDocumentosConta();
    ExcluiDocumentosParcelasRemovidas();
}

void TFormCRecebCad::AtualizaDocumentosConta()
{
    // "is distinct from" treats two nulls as equal, so rows that already agree are not written,
    // while a change from or to NULL is still seen. Closed documents keep the partner and
    // observation they had.
    ExecutaSQL(
        QStringLiteral("update doc set docdevparcod = :0, docobs = :1 where docempparcod = "
                       ":2 and coalesce(docsta, '') not in ('EX','RN') and doccod in "
                       "(select cdedoccod from cde where cdecprpgcprempparcod = :2 and "
                       "cdecprpgcprcod = :3) and (docdevparcod is distinct from :0 or "
                       "docobs is distinct from :1)"),
        VarArrayOf({CampoConta(*QueryCPR, "cprparcod"), CampoConta(*QueryCPR, "cprobs"),
                    CampoConta(*QueryCPR, "cprempparcod"), CampoConta(*QueryCPR, "cprcod")}));
}

// Finds removed instalments by comparing the table with the list on screen. It must run before the
// instalments are written, while the table still holds the ones the user took out.
void TFormCRecebCad::ExcluiDocumentosParcelasRemovidas()
{
    const int empresa = CampoConta(*QueryCPR, "cprempparcod").AsInteger();
    const int conta = CampoConta(*QueryCPR, "cprcod").AsInteger();
    QSet<int> naLista;
    TQuery &p = *QueryCPRPg;
    // The walk moves the cursor of the dataset the screen shows, so the controls are detached
    // meanwhile and the user's row is restored afterwards if its bookmark is still valid.
    p.DisableControls();
    const TBookmark marca = p.Bookmark();
    for (p.First(); !p.Eof(); p.Next())
        naLista.insert(p.FieldByName(QStringLiteral("cprpgcod")).AsInteger());
    if (p.BookmarkValid(marca))
        p.GotoBookmark(marca);
    p.EnableControls();

    QList<int> removidas;
    {
        // With 1, 2 and 3 in the table and 1 and 3 in the list, instalment 2 is removed. New
        // instalments exist only in the list and are not affected; those with status D or X are
        // not considered.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select cprpgcod from cprpg where cprpgcprempparcod = :0 and "
                           "cprpgcprcod = :1 and coalesce(cprpgsta, '') not in ('D','X') order "
                           "by cprpgcod"),
            VarArrayOf({Variant(empresa), Variant(conta)}));
        for (q->First(); !q->Eof(); q->Next())
            if (!naLista.contains(q->FieldByName(QStringLiteral("cprpgcod")).AsInteger()))
                removidas << q->FieldByName(QStringLiteral("cprpgcod")).AsInteger();
    }
    for (const int parcela : std::as_const(removidas)) {
        // The order is company, account, instalment; both statements in this loop number their
        // parameters that way.
        const Variant chave = VarArrayOf({Variant(empresa), Variant(conta), Variant(parcela)});
        // A document that another instalment also names stays as it is: only this link goes.
        QList<int> documentos;
        {
            // The inner select looks for a link to the document from anywhere other than this
            // exact instalment, other accounts included; only a document without one is returned.
            const std::unique_ptr<TQuery> q = AbreConsultaSQL(
                QStringLiteral(
                    "select d.doccod from cde join doc d on d.doccod = cde.cdedoccod and "
                    "d.docempparcod = cde.cdecprpgcprempparcod where cde.cdecprpgcprempparcod = "
                    ":0 and cde.cdecprpgcprcod = :1 and cde.cdecprpgcod = :2 and "
                    "coalesce(d.docsta, '') not in ('EX','RN') and not exists (select 1 from cde "
                    "outro where outro.cdedoccod = cde.cdedoccod and not "
                    "(outro.cdecprpgcprempparcod = :0 and outro.cdecprpgcprcod = :1 and "
                    "outro.cdecprpgcod = :2)) order by d.doccod"),
                chave);
            for (q->First(); !q->Eof(); q->Next())
                documentos << q->FieldByName(QStringLiteral("doccod")).AsInteger();
        }
        for (const int documento : std::as_const(documentos)) {
            // The money goes back before the document is closed, so if a reversal throws, the
            // document has not yet been marked EX.
            EstornaMovimentosDocumento(empresa, documento);
            MudaSituacaoDocumento(empresa, documento, QStringLiteral("EX"),
                                  QStringLiteral(" - A Parcela deste documento foi excluída na "
                                                 "tela de Conta"));
        }
        // Deleted within the loop because the next instalment's check depends on it. If document
        // 50 serves instalments 2 and 3 and both are removed, the first pass spares it; with that
        // link gone, the second pass finds it unshared and closes it.
        ExecutaSQL(QStringLiteral("delete from cde where cdecprpgcprempparcod = :0 and "
                                  "cdecprpgcprcod = :1 and cdecprpgcod = :2"),
                   chave);
    }
}

// Moves through QueryCPRPg because AtualizaDocumentoParcela works on its current row, and leaves
// the cursor past the last instalment. Nothing happens when the instalments were not saved.
void TFormCRecebCad::GeraDocumentos(bool inserindo, bool parcelasGravadas)
{
    if (!parcelasGravadas)
        return;
    for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
        AtualizaDocumentoParcela(inserindo);
}

void TFormCRecebCad::AtualizaDocumentoParcela(bool contaNova)
{
    TDataSet &p = *QueryCPRPg;
    const int empresa = CampoConta(*QueryCPR, "cprempparcod").AsInteger();
    // An instalment may have collected several documents over time; the highest code among the
    // open ones is taken as the current one.
    const std::unique_ptr<TQuery> doc = AbreConsultaSQL(
        QStringLiteral("select d.doccod, d.docsta, d.docv, d.docdvenc, d.doctccod, d.docjuros, "
                       "d.docdesc, d.doc_d_competencia from cde join doc d on d.doccod = "
                       "cdedoccod and d.docempparcod = cdecprpgcprempparcod where "
                       "cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and cdecprpgcod = :2 "
                       "and coalesce(d.docsta, '') not in ('RN','EX') order by d.doccod desc "
                       "limit 1"),
        VarArrayOf({Variant(empresa), CampoConta(*QueryCPR, "cprcod"), CampoConta(p, "cprpgcod")}));
    if (doc->IsEmpty()) {
        // An edited account's instalment without an open document stays without one.
        if (contaNova)
            GeraDocumentoParcela();
        return;
    }
    // The short helpers keep the comparison readable: d reads the stored document, c the
    // instalment on screen.
    const auto d = [&doc](const char *nome) -> const TField & {
        return doc->FieldByName(QString::fromLatin1(nome));
    };
    const auto c = [&p](const char *nome) -> const TField & {
        return p.FieldByName(QString::fromLatin1(nome));
    };
    // Partner and observation are not compared, since AtualizaDocumentosConta has already brought
    // them over without a new document. A due date moved from 10 to 12 March does lead to a
    // replacement, as does a change in value, tc code, interest, discount or competence date.
    if (MesmoValorConta(d("docv"), c("cprpgv")) && MesmoDiaConta(d("docdvenc"), c("cprpgdvenc")) &&
        d("doctccod").AsInteger() == c("cprpgtccod").AsInteger() &&
        MesmoValorConta(d("docjuros"), c("cprpgmoradiav")) &&
        MesmoValorConta(d("docdesc"), c("cprpgdescv")) &&
        MesmoDiaConta(d("doc_d_competencia"), c("cprpg_d_competencia")))
        return;
    // The lock before the save refused every document whose money moved; an open one that no
    // longer says what its instalment says is replaced.
    if (StatusDocumentosContaFixa().contains(d("docsta").AsString()))
        throw Exception(MensagemContaEfetivada());
    // The old document is closed, not deleted, and its cde link is left in place here; its RN
    // status is what keeps later lookups from finding it. Closing comes first so the replacement
    // is the only open one.
    MudaSituacaoDocumento(empresa, d("doccod").AsInteger(), QStringLiteral("RN"));
    GeraDocumentoParcela();
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoConta()
{
    // Name and prefix are those set in ConfiguracaoConta, so this is the report the screen refers
    // to when printing.
    RegistrarProjetoTitulo(ProjetoContaNavegador, QStringLiteral("RvQConta"),
                           QStringLiteral("CONTA A RECEBER"));
}
