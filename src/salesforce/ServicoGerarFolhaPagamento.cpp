#include "salesforce/ServicoGerarFolhaPagamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormProcesso.h"
#include "core/text/Valores.h"
#include "finance/receivables/DMCprCprpg.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/FolhaPagamento.h"

#include <QDateTime>

#include <memory>

namespace {

TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

// Advance documents of the employees: the company's "CRV" documents neither settled,
// renegotiated, excluded nor returned, due in the month. Parameters from :n: the company,
// the first and the last day.
QString CondicaoAdiantamentos(int n = 0)
{
    return QStringLiteral("d.docempparcod = :%1 and d.docsta not in ('BA','RN','EX','DD') and "
                          "d.doctipo in ('CRV') and cast(d.docdvenc as date) between :%2 and :%3")
        .arg(n)
        .arg(n + 1)
        .arg(n + 2);
}

// The net pay a title is written with.
double Liquido(const TItemFolha &f)
{
    return TPoliticaFolhaPagamento(f.Salario, f.Adicional, f.AjudaCusto, f.Desconto, f.Adiantamento)
        .SalarioLiquidoTitulo();
}

// The refusal of an employee's row: "Name":message.
[[noreturn]] void RecusaFuncionario(const TItemFolha &f, const QString &mensagem)
{
    throw Exception(QStringLiteral("\"") + f.Nome + QStringLiteral("\":") + mensagem);
}

// The employees whose checks and writes go to the server in one round trip; the titles the
// run's title module holds before it is emptied.
constexpr int FuncionariosPorIda = 100;
constexpr int TitulosPorAbertura = 100;

// `quantidade` values of the sequence, in order.
QList<int> CodigosSequencia(const QString &sequencia, qsizetype quantidade)
{
    QList<int> codigos;
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select nextval(cast(:0 as regclass)) from generate_series(1, :1)"),
        VarArrayOf({Variant(sequencia), Variant(int(quantidade))}));
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->Fields(0).AsInteger();
    return codigos;
}

} // namespace

TServicoGerarFolhaPagamento::TServicoGerarFolhaPagamento(int folhacod, const QString &tipoFolha)
    : folhacod_(folhacod), tipoFolha_(tipoFolha)
{
}

void TServicoGerarFolhaPagamento::Informar(const QString &texto, int tipo) const
{
    if (aoInformar)
        aoInformar(texto, tipo);
}

void TServicoGerarFolhaPagamento::Gerar()
{
    TEscopoTransacao transacao(this);
    const int empresa = Sessao.CodigoEmpresa;

    // The payroll first, its status read again under the lock.
    const std::unique_ptr<TQuery> folha = AbreConsultaSQL(
        QStringLiteral("select folhasta, folhatipo, folhames, folhaano, folhacontacod, "
                       "folhatccod, folhadtvenc from folha where folhacod = :0 for update"),
        Variant(folhacod_));
    if (folha->IsEmpty() || Campo(folha.get(), "folhatipo").AsString() != tipoFolha_)
        throw Exception(QStringLiteral("Folha de Pagamento não encontrada."));
    if (Campo(folha.get(), "folhasta").AsString() == QLatin1String("G"))
        throw Exception(QStringLiteral("Esta Folha de Pagamento já foi gerada."));
    const int mes = Campo(folha.get(), "folhames").AsInteger();
    const int ano = Campo(folha.get(), "folhaano").AsInteger();
    const QDate inicio = PrimeiroDiaMesFolha(mes, ano);
    const QDate fim = UltimoDiaMesFolha(mes, ano);
    const Variant vencimento = Campo(folha.get(), "folhadtvenc").Value();
    const Variant cobranca = Campo(folha.get(), "folhatccod").Value();

    QList<TItemFolha> funcionarios;
    for (const TItemFolha &i : CarregarFuncionariosFolha(folhacod_, mes, ano))
        if (i.Marcado)
            funcionarios << i;
    if (funcionarios.isEmpty())
        throw Exception(
            QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));

    Informar(QStringLiteral("Validando Folha de Pagamento"));
    if (Campo(folha.get(), "folhacontacod").AsInteger() <= 0)
        throw Exception(QStringLiteral("Informe a conta"));
    for (const TItemFolha &f : funcionarios) {
        if (f.Salario <= 0)
            RecusaFuncionario(f, QStringLiteral("O Salário Base deve ser maior que zero."));
        if (Liquido(f) <= 0)
            RecusaFuncionario(f, QStringLiteral("O Salário Líquido deve ser maior que zero."));
        if (f.CentroCusto <= 0)
            RecusaFuncionario(
                f, QStringLiteral("Informe o Centro de custo no Cadastro do Funcionário"));
    }
    // The account is taken again from the configuration, as every save of the header does.
    const int conta =
        RetornaValorSQL(QStringLiteral("select confcontafolhacontacod from confconta limit 1"))
            .AsInteger();
    if (conta <= 0)
        throw Exception(QStringLiteral("A conta para folha de pagamento não está configurada"));

    // The transaction's time (the server's now()): the header's change and every title's.
    const QDateTime agora = DataHoraServidor();
    ExecutaSQL(
        QStringLiteral("update folha set folhasta = 'G', folhacontacod = :0, "
                       "folhaaltusuparcod = :1, folhaalthorario = :2 where folhacod = :3"),
        VarArrayOf({Variant(conta),
                    Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null(),
                    Variant(agora), Variant(folhacod_)}));

    // The advances' instalments, then their documents, each kind for every employee in key
    // order, before any of them is tied.
    QStringList codigos;
    for (const TItemFolha &f : funcionarios)
        codigos << QString::number(f.Funcionario);
    const QString juncaoAdiantamentos = QStringLiteral(
        " from doc d join cde c on c.cdedoccod = d.doccod and c.cdecprpgcprempparcod = "
        "d.docempparcod join cprpg p on p.cprpgcprempparcod = c.cdecprpgcprempparcod and "
        "p.cprpgcprcod = c.cdecprpgcprcod and p.cprpgcod = c.cdecprpgcod where ");
    const Variant parametros = VarArrayOf(
        {Variant(empresa), Variant(inicio), Variant(fim),
         Variant(QStringLiteral("{") + codigos.join(QLatin1Char(',')) + QStringLiteral("}"))});
    AbreConsultaSQL(QStringLiteral("select p.cprpgcprcod") + juncaoAdiantamentos +
                        CondicaoAdiantamentos() +
                        QStringLiteral(" and d.docdevparcod = any(cast(:3 as integer[])) order "
                                       "by p.cprpgcprempparcod, p.cprpgcprcod, p.cprpgcod for "
                                       "update of p"),
                    parametros);
    AbreConsultaSQL(QStringLiteral("select d.doccod") + juncaoAdiantamentos +
                        CondicaoAdiantamentos() +
                        QStringLiteral(" and d.docdevparcod = any(cast(:3 as integer[])) order "
                                       "by d.docempparcod, d.doccod for update of d"),
                    parametros);

    const int carteira =
        RetornaValorSQL(QStringLiteral("select cart_codigo from carteiras limit 1")).AsInteger();

    // Every employee's document and title codes at once, in the list's order.
    const QList<int> documentos = CodigosSequencia(QStringLiteral("seq_doc"), funcionarios.size());
    const QList<int> titulos =
        CodigosSequencia(QStringLiteral("seq_cpr") + QString::number(empresa), funcionarios.size());

    // One title module for the run: each employee's title is a new one in it, with the
    // transaction's time and its code drawn above, and its identical-title check goes with the
    // employee's writes.
    TDMCprCprpg dm;
    dm.DefinirDataHora(agora);
    dm.ReservarCodigos(titulos);

    // Each employee's check and writes are added to the run's batch, in this order: the
    // advances' tie, the identical-title check, the title, its instalment, the document, its
    // history and its link. The batch goes to the server every FuncionariosPorIda employees
    // (one round trip) and after the last; the statements run in the order they were added.
    TCommandBatch lote(dbvux());
    dm.LoteVerificacoes = &lote;
    Informar(QStringLiteral("Gerando Folha de Pagamento"));
    for (qsizetype n = 0; n < funcionarios.size(); ++n) {
        const TItemFolha &f = funcionarios.at(n);
        Informar(QStringLiteral("------------------------"));
        Informar(f.Nome);
        if (!qFuzzyCompare(1.0 + f.Adiantamento, 1.0 + f.AdiantamentoDocumentos))
            Informar(QStringLiteral("Adiantamentos da folha (") + FormataValor(f.Adiantamento) +
                         QStringLiteral(") diferentes dos documentos de adiantamento do mês (") +
                         FormataValor(f.AdiantamentoDocumentos) + QStringLiteral(")"),
                     1);

        Informar(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
        lote.Add(
            QStringLiteral("update cpr set cprfolhacod = :0 from (select distinct "
                           "cpr.cprempparcod as p_cprempparcod, cpr.cprcod as p_cprcod from par "
                           "join doc d on par.parcod = d.docdevparcod join tc on d.doctccod = "
                           "tc.tccod join cde on cde.cdedoccod = d.doccod and "
                           "cde.cdecprpgcprempparcod = d.docempparcod join cpr on cpr.cprcod = "
                           "cde.cdecprpgcprcod and cpr.cprempparcod = cde.cdecprpgcprempparcod "
                           "where ") +
                CondicaoAdiantamentos(1) +
                QStringLiteral(" and d.docdevparcod = :4) as t where cprempparcod = "
                               "p_cprempparcod and cprcod = p_cprcod"),
            VarArrayOf({Variant(folhacod_), Variant(empresa), Variant(inicio), Variant(fim),
                        Variant(f.Funcionario)}));

        // The payable title and its single instalment, appended to the run's title module. The
        // module is emptied again now and then (without asking the server), so that what it
        // does for a title does not grow with the titles it holds.
        TQuery *cpr = dm.QCPR;
        if (!cpr->Active() || cpr->RecordCount() >= TitulosPorAbertura)
            dm.AbrirConta(0);
        cpr->Append();
        Campo(cpr, "cprtipo").SetAsString(QStringLiteral("CPO"));
        Campo(cpr, "cprparcod").SetAsInteger(f.Funcionario);
        Campo(cpr, "cprdevparcod").SetAsInteger(f.Funcionario);
        Campo(cpr, "cprvt").SetAsFloat(Liquido(f));
        Campo(cpr, "cprobs").SetAsString(QStringLiteral("Lançamento por Folha de Pagamento"));
        if (carteira > 0)
            Campo(cpr, "cpr_cart_codigo").SetAsInteger(carteira);
        Campo(cpr, "cpr_conta_id").SetAsInteger(conta);
        Campo(cpr, "cpr_cc_id").SetAsInteger(f.CentroCusto);
        Campo(cpr, "cprfolhacod").SetAsInteger(folhacod_);
        TQuery *pg = dm.QCPRPg;
        pg->Append();
        Campo(pg, "cprpgcod").SetAsInteger(1);
        Campo(pg, "cprpgdvenc").SetValue(vencimento);
        Campo(pg, "cprpgdvenco").SetValue(vencimento);
        Campo(pg, "cprpgv").SetAsFloat(Liquido(f));
        Campo(pg, "cprpgtccod").SetValue(cobranca);
        Campo(pg, "cprpgsta").SetAsString(QStringLiteral("E"));
        // The title's launch (the server's time in this transaction) is the instalment's.
        Campo(pg, "cprpg_d_lanc").SetValue(Campo(cpr, "cprdlan").Value());
        Campo(pg, "cprpg_d_competencia").SetValue(vencimento);
        Campo(pg, "cprpgparc").SetAsString(QStringLiteral("1/1"));
        pg->Post();
        cpr->Post();
        cpr->AddUpdatesTo(lote);
        pg->AddUpdatesTo(lote);

        // Its document "LA", with the history row and the link to the instalment.
        TDocumentoParcela doc;
        doc.Empresa = Campo(cpr, "cprempparcod").AsInteger();
        doc.Conta = Campo(cpr, "cprcod").AsInteger();
        doc.Parcela = 1;
        doc.Documento = documentos.value(n);
        doc.DataHistorico = Campo(cpr, "cprdlan").Value();
        const Variant numero = Variant(Campo(cpr, "cprdocnum").AsString());
        doc.Colunas = {
            {QStringLiteral("doctipo"), Variant("CPO")},
            {QStringLiteral("docsta"), Variant("LA")},
            {QStringLiteral("docdsta"), Campo(cpr, "cprdlan").Value()},
            {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
            {QStringLiteral("docdvenc"), Campo(pg, "cprpgdvenc").Value()},
            {QStringLiteral("docdvenco"), Campo(pg, "cprpgdvenco").Value()},
            {QStringLiteral("docdevparcod"), Campo(cpr, "cprdevparcod").Value()},
            {QStringLiteral("docdlan"), Campo(cpr, "cprdlan").Value()},
            {QStringLiteral("docv"), Campo(pg, "cprpgv").Value()},
            {QStringLiteral("doctccod"), Campo(pg, "cprpgtccod").Value()},
            {QStringLiteral("docdesc"), Campo(pg, "cprpgdescv").Value()},
            {QStringLiteral("docjuros"), Variant(0)},
            {QStringLiteral("docobs"), Variant(Campo(pg, "cprpgobs").AsString())},
            {QStringLiteral("doc_d_competencia"), Campo(pg, "cprpg_d_competencia").Value()},
            {QStringLiteral("doc_cart_codigo"), Campo(cpr, "cpr_cart_codigo").Value()},
            {QStringLiteral("doc_notafiscal"), numero},
            {QStringLiteral("docnum"), numero},
            {QStringLiteral("doc_conta_id"), Campo(cpr, "cpr_conta_id").Value()},
            {QStringLiteral("docdemi"), Campo(cpr, "cprdemi").Value()},
            {QStringLiteral("doc_cc_id"), Campo(cpr, "cpr_cc_id").Value()},
            // No representative: the column is keyed, so none is NULL rather than 0.
            {QStringLiteral("docrcaparcod"), Campo(cpr, "cprrcaparcod").Value()},
            {QStringLiteral("docparc"), Campo(pg, "cprpgparc").Value()}};
        InsereDocumentoParcela(doc, &lote);
        // The rows are bound in the batch: the module's cache is done with them.
        cpr->CommitUpdates();
        pg->CommitUpdates();
        if ((n + 1) % FuncionariosPorIda == 0 || n + 1 == funcionarios.size()) {
            lote.Execute();
            lote.Clear();
        }
    }
    dm.LoteVerificacoes = nullptr;

    transacao.Confirmar();
    Informar(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}

TFormProcesso *GerarFolhaPagamentoEmProcessamento(int folhacod, QWidget *form,
                                                  const QString &tipoFolha)
{
    TProcessamento processamento(
        [folhacod, tipoFolha](TFormProcesso *janela) {
            TServicoGerarFolhaPagamento servico(folhacod, tipoFolha);
            servico.aoInformar = [janela](const QString &texto, int tipo) {
                janela->AdicionarMensagem(texto, tipo);
            };
            servico.Gerar();
        },
        form);
    processamento.Executar();
    return processamento.Janela();
}
