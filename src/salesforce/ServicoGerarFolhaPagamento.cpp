#include "salesforce/ServicoGerarFolhaPagamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "finance/receivables/DMCprCprpg.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/FolhaPagamento.h"
#include "salesforce/GeracaoFolhaPagamento.h"

#include <QDateTime>

#include <memory>

namespace {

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
    const TFolhaEmGeracao folha = TravaFolhaParaGeracao(folhacod_, tipoFolha_);

    QList<TItemFolha> funcionarios;
    for (const TItemFolha &i : CarregarFuncionariosFolha(folhacod_, folha.Mes, folha.Ano))
        if (i.Marcado)
            funcionarios << i;
    if (funcionarios.isEmpty())
        throw Exception(
            QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));

    Informar(QStringLiteral("Validando Folha de Pagamento"));
    if (folha.Conta <= 0)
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

    const QDateTime agora = MarcaFolhaGerada(folha, conta);
    QList<int> codigos;
    for (const TItemFolha &f : funcionarios)
        codigos << f.Funcionario;
    TravaAdiantamentosFolha(folha, codigos);

    const int carteira =
        RetornaValorSQL(QStringLiteral("select cart_codigo from carteiras limit 1")).AsInteger();

    // Every employee's document and title codes at once, in the list's order.
    const int quantidade = int(funcionarios.size());
    const QList<int> documentos = NovosCodigosDocumento(quantidade);
    const QList<int> titulos = CodigosSequenciaFolha(
        QStringLiteral("seq_cpr") + QString::number(Sessao.CodigoEmpresa), quantidade);

    // One title module for the run: each employee's title is a new one in it, with the
    // transaction's time and its code drawn above, and its identical-title check goes with the
    // employee's writes.
    TDMCprCprpg dm;
    dm.DefinirDataHora(agora);
    dm.ReservarCodigos(titulos);

    // Each employee's check and writes are added to the run's batch, in this order: the
    // advances' tie, the identical-title check, the title, its instalment, the document, its
    // history and its link. The batch goes to the server every FuncionariosPorIdaFolha
    // employees (one round trip) and after the last; the statements run in the order added.
    TCommandBatch lote(dbvux());
    dm.LoteVerificacoes = &lote;
    Informar(QStringLiteral("Gerando Folha de Pagamento"));
    for (int n = 0; n < quantidade; ++n) {
        const TItemFolha &f = funcionarios.at(n);
        Informar(QStringLiteral("------------------------"));
        Informar(f.Nome);
        if (!qFuzzyCompare(1.0 + f.Adiantamento, 1.0 + f.AdiantamentoDocumentos))
            Informar(QStringLiteral("Adiantamentos da folha (") + FormataValor(f.Adiantamento) +
                         QStringLiteral(") diferentes dos documentos de adiantamento do mês (") +
                         FormataValor(f.AdiantamentoDocumentos) + QStringLiteral(")"),
                     1);

        Informar(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
        AmarraAdiantamentosFolha(lote, folha, f.Funcionario);

        TTituloFolha titulo;
        titulo.Funcionario = f.Funcionario;
        titulo.Valor = Liquido(f);
        titulo.Conta = conta;
        titulo.CentroCusto = f.CentroCusto;
        titulo.Carteira = carteira;
        titulo.Cobranca = folha.Cobranca;
        titulo.Documento = documentos.value(n);
        AcrescentaTituloFolha(dm, lote, folha, titulo);
        if ((n + 1) % FuncionariosPorIdaFolha == 0 || n + 1 == quantidade) {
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
    return GeraFolhaEmProcessamento(form, [folhacod, tipoFolha](const TInformarFolha &informar) {
        TServicoGerarFolhaPagamento servico(folhacod, tipoFolha);
        servico.aoInformar = informar;
        servico.Gerar();
    });
}
