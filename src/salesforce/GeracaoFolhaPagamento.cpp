/*
 * Generates payroll titles in steps that share one transaction: the payroll row is locked and read
 * into a TFolhaEmGeracao, and the later steps take their codes and dates from it. The advances are
 * locked in one pass and tied to the payroll in another. Ties, titles, instalments and documents
 * are only queued in the caller's TCommandBatch, so nothing of them reaches the server until the
 * caller runs it. The locks and the status change, by contrast, are executed at once. A wrapper
 * runs the whole generation inside a processing window.
 */
#include "salesforce/GeracaoFolhaPagamento.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormProcesso.h"
#include "finance/receivables/DMCprCprpg.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/FolhaPagamento.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace {

TField &CampoGeracao(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

// Advance documents of the employees: the company's "CRV" documents neither settled,
// renegotiated, excluded nor returned, due in the month. Parameters from :n: the company,
// the first and the last day.
QString CondicaoAdiantamentosFolha(int n = 0)
{
    // The numbering starts at n so the condition can sit in statements with other parameters: n =
    // 0 gives :0, :1 and :2, while n = 1 gives :1, :2 and :3 and leaves :0 free. The cast to date
    // keeps a document due at some hour of the last day inside the range.
    return QStringLiteral("d.docempparcod = :%1 and d.docsta not in ('BA','RN','EX','DD') and "
                          "d.doctipo in ('CRV') and cast(d.docdvenc as date) between :%2 and :%3")
        .arg(n)
        .arg(n + 1)
        .arg(n + 2);
}

} // namespace

TFolhaEmGeracao TravaFolhaParaGeracao(int folhacod, const QString &tipoFolha)
{
    // The row stays locked until the transaction ends, so of two runs for the same payroll the
    // second waits here and cannot go past the status test alongside the first.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select folhasta, folhatipo, folhames, folhaano, folhacontacod, "
                       "folhatccod, folhadtvenc from folha where folhacod = :0 for update"),
        Variant(folhacod));
    // A missing row and a payroll of the other type get the same message. Emptiness is tested
    // first, so no field is read without a row.
    if (q->IsEmpty() || CampoGeracao(q.get(), "folhatipo").AsString() != tipoFolha)
        throw Exception(QStringLiteral("Folha de Pagamento não encontrada."));
    if (CampoGeracao(q.get(), "folhasta").AsString() == QLatin1String("G"))
        throw Exception(QStringLiteral("Esta Folha de Pagamento já foi gerada."));
    TFolhaEmGeracao f;
    f.Codigo = folhacod;
    f.Mes = CampoGeracao(q.get(), "folhames").AsInteger();
    f.Ano = CampoGeracao(q.get(), "folhaano").AsInteger();
    // These two dates bound the search for advances; the titles take their due date from
    // Vencimento instead, which need not fall in that month.
    f.Inicio = PrimeiroDiaMesFolha(f.Mes, f.Ano);
    f.Fim = UltimoDiaMesFolha(f.Mes, f.Ano);
    f.Vencimento = CampoGeracao(q.get(), "folhadtvenc").Value();
    f.Cobranca = CampoGeracao(q.get(), "folhatccod").Value();
    f.Conta = CampoGeracao(q.get(), "folhacontacod").AsInteger();
    return f;
}

// The account comes from the argument and not from folha.Conta: with 0 or less, folhacontacod is
// overwritten with NULL, even if the payroll had an account when it was locked.
QDateTime MarcaFolhaGerada(const TFolhaEmGeracao &folha, int conta)
{
    // The clock is read once, so the time stored in the row and the one returned are the same
    // value.
    const QDateTime agora = DataHoraServidor();
    ExecutaSQL(
        QStringLiteral("update folha set folhasta = 'G', folhacontacod = :0, "
                       "folhaaltusuparcod = :1, folhaalthorario = :2 where folhacod = :3"),
        VarArrayOf({conta > 0 ? Variant(conta) : Variant::Null(),
                    Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null(),
                    Variant(agora), Variant(folha.Codigo)}));
    return agora;
}

void TravaAdiantamentosFolha(const TFolhaEmGeracao &folha, const QList<int> &funcionarios)
{
    // The employees travel as one array parameter: 3, 7 and 12 become "{3,7,12}". An empty list
    // becomes "{}", which matches no document, so nothing is locked.
    QStringList codigos;
    for (int f : funcionarios)
        codigos << QString::number(f);
    // Both locking statements share this join and the same parameters, so the instalments and the
    // documents they lock belong to the same set of links.
    const QString juncao = QStringLiteral(
        " from doc d join cde c on c.cdedoccod = d.doccod and c.cdecprpgcprempparcod = "
        "d.docempparcod join cprpg p on p.cprpgcprempparcod = c.cdecprpgcprempparcod and "
        "p.cprpgcprcod = c.cdecprpgcprcod and p.cprpgcod = c.cdecprpgcod where ");
    const Variant parametros = VarArrayOf(
        {Variant(Sessao.CodigoEmpresa), Variant(folha.Inicio), Variant(folha.Fim),
         Variant(QStringLiteral("{") + codigos.join(QLatin1Char(',')) + QStringLiteral("}"))});
    // Only the locks matter here, so the result is dropped at once; they last until the
    // transaction ends. Locking in key order keeps two runs with common rows from waiting on each
    // other in a circle, and "of p" leaves the joined documents and links unlocked.
    AbreConsultaSQL(QStringLiteral("select p.cprpgcprcod") + juncao + CondicaoAdiantamentosFolha() +
                        QStringLiteral(" and d.docdevparcod = any(cast(:3 as integer[])) order "
                                       "by p.cprpgcprempparcod, p.cprpgcprcod, p.cprpgcod for "
                                       "update of p"),
                    parametros);
    // Documents come second, after the instalments. Any other code that locks both kinds has to
    // keep this order, or the two could deadlock.
    AbreConsultaSQL(QStringLiteral("select d.doccod") + juncao + CondicaoAdiantamentosFolha() +
                        QStringLiteral(" and d.docdevparcod = any(cast(:3 as integer[])) order "
                                       "by d.docempparcod, d.doccod for update of d"),
                    parametros);
}

void AmarraAdiantamentosFolha(TCommandBatch &lote, const TFolhaEmGeracao &folha, int funcionario)
{
    // Parameter :0 is the payroll, :1 to :3 are the company and the dates of the shared condition,
    // and :4 is the employee. The distinct reduces a title reached through several advance
    // documents to one row, so it is updated once. The inner joins leave out a document that has
    // no matching par or tc row.
    lote.Add(QStringLiteral("update cpr set cprfolhacod = :0 from (select distinct "
                            "cpr.cprempparcod as p_cprempparcod, cpr.cprcod as p_cprcod from par "
                            "join doc d on par.parcod = d.docdevparcod join tc on d.doctccod = "
                            "tc.tccod join cde on cde.cdedoccod = d.doccod and "
                            "cde.cdecprpgcprempparcod = d.docempparcod join cpr on cpr.cprcod = "
                            "cde.cdecprpgcprcod and cpr.cprempparcod = cde.cdecprpgcprempparcod "
                            "where ") +
                 CondicaoAdiantamentosFolha(1) +
                 QStringLiteral(" and d.docdevparcod = :4) as t where cprempparcod = "
                                "p_cprempparcod and cprcod = p_cprcod"),
             VarArrayOf({Variant(folha.Codigo), Variant(Sessao.CodigoEmpresa),
                         Variant(folha.Inicio), Variant(folha.Fim), Variant(funcionario)}));
}

QList<int> CodigosSequenciaFolha(const QString &sequencia, int quantidade)
{
    QList<int> codigos;
    // Zero or a negative count returns an empty list without going to the server.
    if (quantidade <= 0)
        return codigos;
    // generate_series yields one row per code wanted, and nextval runs once on each. The codes may
    // have gaps: another session can draw between them, and a rollback does not give them back.
    // Casting to regclass lets the sequence name be bound as a text parameter.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select nextval(cast(:0 as regclass)) from generate_series(1, :1)"),
        VarArrayOf({Variant(sequencia), Variant(quantidade)}));
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->Fields(0).AsInteger();
    return codigos;
}

QList<int> NovosCodigosDocumento(int quantidade)
{
    return CodigosSequenciaFolha(QStringLiteral("seq_doc"), quantidade);
}

// Reads the current rows of both datasets, so it has to run while they stand on the title just
// appended and after its fields are filled. Value() is used where a NULL must reach the document
// as NULL.
QList<QPair<QString, Variant>> ColunasDocumentoFolha(TDataSet &cprDs, TDataSet &pgDs)
{
    TDataSet *cpr = &cprDs;
    TDataSet *pg = &pgDs;
    // The title's number goes to both docnum and doc_notafiscal; for a title built below it is the
    // payroll's code as text.
    const Variant numero = Variant(CampoGeracao(cpr, "cprdocnum").AsString());
    return {{QStringLiteral("doctipo"), Variant("CPO")},
            {QStringLiteral("docsta"), Variant("LA")},
            {QStringLiteral("docdsta"), CampoGeracao(cpr, "cprdlan").Value()},
            {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
            {QStringLiteral("docdvenc"), CampoGeracao(pg, "cprpgdvenc").Value()},
            {QStringLiteral("docdvenco"), CampoGeracao(pg, "cprpgdvenco").Value()},
            {QStringLiteral("docdevparcod"), CampoGeracao(cpr, "cprdevparcod").Value()},
            {QStringLiteral("docdlan"), CampoGeracao(cpr, "cprdlan").Value()},
            {QStringLiteral("docv"), CampoGeracao(pg, "cprpgv").Value()},
            {QStringLiteral("doctccod"), CampoGeracao(pg, "cprpgtccod").Value()},
            {QStringLiteral("docdesc"), CampoGeracao(pg, "cprpgdescv").Value()},
            {QStringLiteral("docjuros"), Variant(0)},
            {QStringLiteral("docobs"), Variant(CampoGeracao(pg, "cprpgobs").AsString())},
            {QStringLiteral("doc_d_competencia"), CampoGeracao(pg, "cprpg_d_competencia").Value()},
            {QStringLiteral("doc_cart_codigo"), CampoGeracao(cpr, "cpr_cart_codigo").Value()},
            {QStringLiteral("doc_notafiscal"), numero},
            {QStringLiteral("docnum"), numero},
            {QStringLiteral("doc_conta_id"), CampoGeracao(cpr, "cpr_conta_id").Value()},
            {QStringLiteral("docdemi"), CampoGeracao(cpr, "cprdemi").Value()},
            {QStringLiteral("doc_cc_id"), CampoGeracao(cpr, "cpr_cc_id").Value()},
            // No representative: the column is keyed, so none is NULL rather than 0.
            {QStringLiteral("docrcaparcod"), CampoGeracao(cpr, "cprrcaparcod").Value()},
            {QStringLiteral("docparc"), CampoGeracao(pg, "cprpgparc").Value()}};
}

void AcrescentaTituloFolha(TDMCprCprpg &dm, TCommandBatch &lote, const TFolhaEmGeracao &folha,
                           const TTituloFolha &titulo)
{
    TQuery *cpr = dm.QCPR;
    TQuery *pg = dm.QCPRPg;
    // Titles 1 to 100 share one opening of the module; the 101st finds RecordCount() at 100 and
    // starts from an empty account again. Nothing is lost, because the earlier titles are already
    // bound in the batch.
    if (!cpr->Active() || cpr->RecordCount() >= TitulosPorAberturaFolha)
        dm.AbrirConta(0);
    cpr->Append();
    CampoGeracao(cpr, "cprtipo").SetAsString(QStringLiteral("CPO"));
    CampoGeracao(cpr, "cprparcod").SetAsInteger(titulo.Funcionario);
    CampoGeracao(cpr, "cprdevparcod").SetAsInteger(titulo.Funcionario);
    CampoGeracao(cpr, "cprdocnum").SetAsInteger(folha.Codigo);
    // The series, the situation and the portfolio are assigned only when given; otherwise the
    // field keeps what the module put there on the append.
    if (!titulo.Serie.isEmpty())
        CampoGeracao(cpr, "cprdocserie").SetAsString(titulo.Serie);
    CampoGeracao(cpr, "cprvt").SetAsFloat(titulo.Valor);
    if (!titulo.Situacao.isEmpty())
        CampoGeracao(cpr, "cprsta").SetAsString(titulo.Situacao);
    CampoGeracao(cpr, "cprobs").SetAsString(QStringLiteral("Lançamento por Folha de Pagamento"));
    if (titulo.Carteira > 0)
        CampoGeracao(cpr, "cpr_cart_codigo").SetAsInteger(titulo.Carteira);
    CampoGeracao(cpr, "cpr_conta_id").SetAsInteger(titulo.Conta);
    CampoGeracao(cpr, "cpr_cc_id").SetAsInteger(titulo.CentroCusto);
    CampoGeracao(cpr, "cprfolhacod").SetAsInteger(folha.Codigo);
    pg->Append();
    // The single instalment is number 1 here, "1/1" in cprpgparc and 1 again in doc.Parcela below;
    // the three have to agree for the document to be linked to it.
    CampoGeracao(pg, "cprpgcod").SetAsInteger(1);
    CampoGeracao(pg, "cprpgdvenc").SetValue(folha.Vencimento);
    CampoGeracao(pg, "cprpgdvenco").SetValue(folha.Vencimento);
    CampoGeracao(pg, "cprpgv").SetAsFloat(titulo.Valor);
    CampoGeracao(pg, "cprpgtccod").SetValue(titulo.Cobranca);
    CampoGeracao(pg, "cprpgsta").SetAsString(titulo.SituacaoParcela);
    // The title's launch (the transaction's time) is the instalment's.
    CampoGeracao(pg, "cprpg_d_lanc").SetValue(CampoGeracao(cpr, "cprdlan").Value());
    CampoGeracao(pg, "cprpg_d_competencia").SetValue(folha.Vencimento);
    CampoGeracao(pg, "cprpgparc").SetAsString(QStringLiteral("1/1"));
    // The instalment is posted before its title, so it is already in its dataset when the title's
    // post runs.
    pg->Post();
    cpr->Post();
    // The title is queued first, then the instalment, then the document, since the document's link
    // names both the title and the instalment.
    cpr->AddUpdatesTo(lote);
    pg->AddUpdatesTo(lote);
    if (titulo.Documento > 0) {
        TDocumentoParcela doc;
        // Company and title code are not assigned in this function: they are read back from the
        // posted row, where the module has put them.
        doc.Empresa = CampoGeracao(cpr, "cprempparcod").AsInteger();
        doc.Conta = CampoGeracao(cpr, "cprcod").AsInteger();
        doc.Parcela = 1;
        doc.Documento = titulo.Documento;
        doc.DataHistorico = CampoGeracao(cpr, "cprdlan").Value();
        doc.Colunas = ColunasDocumentoFolha(*cpr, *pg);
        // Passing the batch queues the document's writes behind those of the title instead of
        // running them apart.
        InsereDocumentoParcela(doc, &lote);
    }
    // The rows are bound in the batch: the module's cache is done with them.
    cpr->CommitUpdates();
    pg->CommitUpdates();
}

TFormProcesso *GeraFolhaEmProcessamento(QWidget *form,
                                        const std::function<void(const TInformarFolha &)> &gerar)
{
    // Adapts the window to the plain callback the generation expects, so that code need not know
    // the form. The callback holds a bare pointer to the window and must not be kept after it is
    // gone.
    TProcessamento processamento(
        [gerar](TFormProcesso *janela) {
            gerar([janela](const QString &texto, int tipo) {
                janela->AdicionarMensagem(texto, tipo);
            });
        },
        form);
    // If the generation throws, the exception leaves from here and no window is returned.
    processamento.Executar();
    return processamento.Janela();
}
