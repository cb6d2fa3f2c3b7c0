#include "salesforce/ServicoGerarFolhaPagamentoCompleta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/DMCprCprpg.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/DMFolhaPagamentoCompleta.h"
#include "salesforce/FolhaPagamentoCompleta.h"
#include "salesforce/GeracaoFolhaPagamento.h"

#include <QDateTime>

#include <memory>

namespace {

TField &CampoTitulo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

constexpr int Tipos = 7;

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

    const QDateTime agora = MarcaFolhaGerada(folha, 0);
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
    // Every title's and document's code at once, in the order the titles are written.
    const QList<int> documentos = autorizacao ? QList<int>() : NovosCodigosDocumento(titulos);
    int documento = 0;

    // One title module for the run: each title is a new one in it, with the transaction's time
    // and its code drawn here, its identical-title check in the run's batch.
    TDMCprCprpg dm;
    dm.DefinirDataHora(agora);
    dm.ReservarCodigos(CodigosSequenciaFolha(
        QStringLiteral("seq_cpr") + QString::number(Sessao.CodigoEmpresa), titulos));

    // Each employee's writes are added to the run's batch: the advances' tie, then per kind the
    // identical-title check, the title, its instalment and its document. The batch goes to the
    // server every FuncionariosPorIdaFolha employees and after the last.
    TCommandBatch lote(dbvux());
    dm.LoteVerificacoes = &lote;
    Informar(QStringLiteral("Gerando Folha de Pagamento"));
    for (qsizetype n = 0; n < funcionarios.size(); ++n) {
        const TFuncionarioGeracao &f = funcionarios.at(n);
        Informar(QStringLiteral("------------------------"));
        Informar(f.Nome);
        Informar(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
        AmarraAdiantamentosFolha(lote, folha, f.Funcionario);
        for (int t = 0; t < Tipos; ++t) {
            if (f.Valores[t] <= 0)
                continue;
            TTituloFolha titulo;
            titulo.Funcionario = f.Funcionario;
            titulo.Valor = f.Valores[t];
            titulo.Conta = config.Contas[t];
            titulo.CentroCusto = f.CentroCusto;
            titulo.Carteira = carteira;
            titulo.Cobranca = Variant(config.Cobranca);
            titulo.Situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("A");
            titulo.SituacaoParcela = autorizacao ? QStringLiteral("P") : QStringLiteral("E");
            // Each kind its own series: two kinds of one amount (e.g. equal meal and food
            // vouchers) are not identical titles of the employee.
            titulo.Serie = QString::number(t + 1);
            titulo.Documento = autorizacao ? 0 : documentos.value(documento++);
            AcrescentaTituloFolha(dm, lote, folha, titulo);
        }
        if ((n + 1) % FuncionariosPorIdaFolha == 0 || n + 1 == funcionarios.size()) {
            lote.Execute();
            lote.Clear();
        }
    }
    dm.LoteVerificacoes = nullptr;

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
