#include "salesforce/ServicoGerarFolhaPagamentoCompleta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/DMCprCprpg.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/DMFolhaPagamentoCompleta.h"
#include "salesforce/FolhaPagamentoCompleta.h"
#include "salesforce/GeracaoFolhaPagamento.h"

#include <memory>

namespace {

TField &CampoTitulo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

constexpr int Tipos = 7;

// The titles the run's title module holds before it is emptied.
constexpr int TitulosPorAberturaCompleta = 100;

// Each kind of title: its name in the messages, its account in `confconta`, the list's field
// of its amount.
constexpr const char *TiposTitulo[Tipos][3] = {
    {"Salário", "cfcfolhasalariocontacod", "salarioLiq"},
    {"INSS do Funcionário", "cfcfolhainssfuncionariocontacod", "vlInss"},
    {"INSS Empregador", "cfcfolhainssempregadorcontacod", "vlInssEmpregador"},
    {"VT Empregador", "cfcfolhavtempregadorcontacod", "folhaivlvaletranspempregador"},
    {"VR Empregador", "cfcfolhavrempregadorcontacod", "folhaivlvalerefempregador"},
    {"VA Empregador", "cfcfolhavaempregadorcontacod", "folhaivlvalealimempregador"},
    {"FGTS", "cfcfolhafgtscontacod", "vlFGTS"},
};

// One marked employee as the run writes it.
struct TFuncionarioGeracao
{
    int Funcionario = 0;
    QString Nome;
    int CentroCusto = 0;
    double Salario = 0;
    double Valores[Tipos] = {}; // each kind's amount, to the cent
};

[[noreturn]] void RecusaFuncionarioCompleta(const TFuncionarioGeracao &f, const QString &mensagem)
{
    throw Exception(QStringLiteral("\"") + f.Nome + QStringLiteral("\":") + mensagem);
}

// The marked rows of the list, in its order.
QList<TFuncionarioGeracao> FuncionariosMarcados(TDataSet &lista)
{
    TField *valores[Tipos];
    for (int t = 0; t < Tipos; ++t)
        valores[t] = &lista.FieldByName(QLatin1String(TiposTitulo[t][2]));
    QList<TFuncionarioGeracao> marcados;
    for (lista.First(); !lista.Eof(); lista.Next()) {
        if (CampoTitulo(&lista, "chk").AsString() != QLatin1String("X"))
            continue;
        TFuncionarioGeracao f;
        f.Funcionario = CampoTitulo(&lista, "funparcod").AsInteger();
        f.Nome = CampoTitulo(&lista, "pardes").AsString();
        f.CentroCusto = CampoTitulo(&lista, "funcentrocustocod").AsInteger();
        f.Salario = CampoTitulo(&lista, "funfolhavlsalario").AsFloat();
        for (int t = 0; t < Tipos; ++t)
            f.Valores[t] = ValorTituloFolhaCompleta(valores[t]->AsFloat());
        marcados << f;
    }
    return marcados;
}

// The seven accounts and the charge type, each required.
struct TConfiguracaoFolhaCompleta
{
    int Contas[Tipos] = {};
    int Cobranca = 0;
};

TConfiguracaoFolhaCompleta LeConfiguracao()
{
    QStringList colunas;
    for (const auto &tipo : TiposTitulo)
        colunas << QLatin1String(tipo[1]);
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                        QStringLiteral(", cfcfolhatccod from confconta order by confcontacod "
                                       "limit 1"));
    TConfiguracaoFolhaCompleta c;
    if (!q->IsEmpty()) {
        for (int t = 0; t < Tipos; ++t)
            c.Contas[t] = q->Fields(t).AsInteger();
        c.Cobranca = q->Fields(Tipos).AsInteger();
    }
    for (int t = 0; t < Tipos; ++t) {
        const QString tipo = QString::fromUtf8(TiposTitulo[t][0]);
        if (c.Contas[t] <= 0)
            throw Exception(QStringLiteral("É necessário configurar a conta ") + tipo);
        if (c.Cobranca <= 0)
            throw Exception(QStringLiteral("É necessário configurar a uma cobrança para conta ") +
                            tipo);
    }
    return c;
}

} // namespace

TServicoGerarFolhaPagamentoCompleta::TServicoGerarFolhaPagamentoCompleta(
    TDMFolhaPagamentoCompleta *dm)
    : dm_(dm)
{
}

void TServicoGerarFolhaPagamentoCompleta::Informar(const QString &texto, int tipo) const
{
    if (aoInformar)
        aoInformar(texto, tipo);
}

void TServicoGerarFolhaPagamentoCompleta::Gerar()
{
    TEscopoTransacao transacao(this);
    const TFolhaEmGeracao folha = TravaFolhaParaGeracao(dm_->CodigoFolha(), QStringLiteral("C"));
    // The list as saved, read under the payroll's lock.
    dm_->CarregarFuncionarios(folha.Mes, folha.Ano);
    const QList<TFuncionarioGeracao> funcionarios = FuncionariosMarcados(*dm_->QIFolha);
    if (funcionarios.isEmpty())
        throw Exception(
            QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));

    Informar(QStringLiteral("Validando Folha de Pagamento"));
    const TConfiguracaoFolhaCompleta config = LeConfiguracao();
    for (const TFuncionarioGeracao &f : funcionarios) {
        if (f.Salario <= 0)
            RecusaFuncionarioCompleta(f, QStringLiteral("O Salário Base deve ser maior que zero."));
        if (f.Valores[0] <= 0)
            RecusaFuncionarioCompleta(f,
                                      QStringLiteral("O Salário Líquido deve ser maior que zero."));
        if (f.CentroCusto <= 0)
            RecusaFuncionarioCompleta(
                f, QStringLiteral("Informe o Centro de custo no Cadastro do Funcionário"));
    }
    // Read once: a run never mixes titles waiting for authorisation with effectivated ones.
    const bool autorizacao =
        RetornaValorSQL(
            QStringLiteral("select confusaautorizacaocpag from conf where confempparcod = :0"),
            Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S");

    MarcaFolhaGerada(folha, 0);
    QList<int> codigos;
    for (const TFuncionarioGeracao &f : funcionarios)
        codigos << f.Funcionario;
    TravaAdiantamentosFolha(folha, codigos);

    const int carteira =
        RetornaValorSQL(QStringLiteral("select cart_codigo from carteiras limit 1")).AsInteger();
    int titulos = 0;
    for (const TFuncionarioGeracao &f : funcionarios)
        for (double valor : f.Valores)
            titulos += valor > 0 ? 1 : 0;
    const QList<int> documentos = autorizacao ? QList<int>() : NovosCodigosDocumento(titulos);
    int documento = 0;

    // One title module for the run, opened empty: each title is appended, added to the
    // employee's batch and forgotten; the module is emptied again every hundred titles, so that
    // what it does for a title does not grow with the titles it holds.
    TDMCprCprpg dm;
    TQuery *cpr = dm.QCPR;
    TQuery *pg = dm.QCPRPg;

    Informar(QStringLiteral("Gerando Folha de Pagamento"));
    for (const TFuncionarioGeracao &f : funcionarios) {
        // The employee's writes go to the server together: the advances' tie, then each title,
        // its instalment and its document.
        TCommandBatch lote(dbvux());
        Informar(QStringLiteral("------------------------"));
        Informar(f.Nome);
        Informar(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
        AmarraAdiantamentosFolha(lote, folha, f.Funcionario);
        for (int t = 0; t < Tipos; ++t) {
            const double valor = f.Valores[t];
            if (valor <= 0)
                continue;
            if (!cpr->Active() || cpr->RecordCount() >= TitulosPorAberturaCompleta)
                dm.AbrirConta(0);
            cpr->Append();
            CampoTitulo(cpr, "cprtipo").SetAsString(QStringLiteral("CPO"));
            CampoTitulo(cpr, "cprparcod").SetAsInteger(f.Funcionario);
            CampoTitulo(cpr, "cprdevparcod").SetAsInteger(f.Funcionario);
            // The payroll's code as the title's number: next month's titles of the same amounts
            // are not identical to this month's, which the title module would refuse.
            CampoTitulo(cpr, "cprdocnum").SetAsInteger(folha.Codigo);
            CampoTitulo(cpr, "cprvt").SetAsFloat(valor);
            CampoTitulo(cpr, "cprsta")
                .SetAsString(autorizacao ? QStringLiteral("P") : QStringLiteral("A"));
            CampoTitulo(cpr, "cprobs")
                .SetAsString(QStringLiteral("Lançamento por Folha de Pagamento"));
            if (carteira > 0)
                CampoTitulo(cpr, "cpr_cart_codigo").SetAsInteger(carteira);
            CampoTitulo(cpr, "cpr_conta_id").SetAsInteger(config.Contas[t]);
            CampoTitulo(cpr, "cpr_cc_id").SetAsInteger(f.CentroCusto);
            CampoTitulo(cpr, "cprfolhacod").SetAsInteger(folha.Codigo);
            pg->Append();
            CampoTitulo(pg, "cprpgcod").SetAsInteger(1);
            CampoTitulo(pg, "cprpgdvenc").SetValue(folha.Vencimento);
            CampoTitulo(pg, "cprpgdvenco").SetValue(folha.Vencimento);
            CampoTitulo(pg, "cprpgv").SetAsFloat(valor);
            CampoTitulo(pg, "cprpgtccod").SetAsInteger(config.Cobranca);
            CampoTitulo(pg, "cprpgsta")
                .SetAsString(autorizacao ? QStringLiteral("P") : QStringLiteral("E"));
            CampoTitulo(pg, "cprpg_d_lanc").SetValue(CampoTitulo(cpr, "cprdlan").Value());
            CampoTitulo(pg, "cprpg_d_competencia").SetValue(folha.Vencimento);
            CampoTitulo(pg, "cprpgparc").SetAsString(QStringLiteral("1/1"));
            pg->Post();
            cpr->Post();
            cpr->AddUpdatesTo(lote);
            pg->AddUpdatesTo(lote);
            if (!autorizacao) {
                TDocumentoParcela doc;
                doc.Empresa = CampoTitulo(cpr, "cprempparcod").AsInteger();
                doc.Conta = CampoTitulo(cpr, "cprcod").AsInteger();
                doc.Parcela = 1;
                doc.Documento = documentos.value(documento++);
                doc.DataHistorico = CampoTitulo(cpr, "cprdlan").Value();
                doc.Colunas = ColunasDocumentoFolha(*cpr, *pg);
                InsereDocumentoParcela(doc, &lote);
            }
            cpr->CommitUpdates();
            pg->CommitUpdates();
        }
        lote.Execute();
    }

    transacao.Confirmar();
    dm_->QFolha->CancelUpdates();
    Informar(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}

TFormProcesso *GerarFolhaPagamentoCompletaEmProcessamento(TDMFolhaPagamentoCompleta *dm,
                                                          QWidget *form)
{
    return GeraFolhaEmProcessamento(form, [dm](const TInformarFolha &informar) {
        TServicoGerarFolhaPagamentoCompleta servico(dm);
        servico.aoInformar = informar;
        servico.Gerar();
    });
}
