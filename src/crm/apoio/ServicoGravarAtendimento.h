#pragma once

#include "crm/apoio/RegistroVisitaAtendimento.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/ReservaEstoque.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TDatabase;

// The attendance save of the customer-service screen (tbGravar), without the screen: the client,
// the telesales order with its lines, its status history, the attended quantities, the stock
// reservation, the lines' commission data and the visit, in one transaction on the shared
// connection; then the cut report.

// A line of the order as the screen holds it.
struct TLinhaAtendimento
{
    int Produto = 0;          // pviprocod
    int Embalagem = 0;        // pviuvessegcod
    double Qtde = 0;          // pviqtde
    double Multiplicador = 1; // pviuvemult
    double Valor = 0;         // pvivv (the table value)
    double Venda = 0;         // pvivvate (the sale value)
    QString Descricao;        // for the cut report
    // The line's other columns the screen fills (unit, weights, costs, promotion …), written as
    // they are; their names are the dataset's field names.
    QMap<QString, Variant> Colunas;
};

// One of the order's four memos: the text now and the text when it was loaded.
struct TMemoAtendimento
{
    QString Texto;
    QString Carregado;
};

// Everything the save needs, as the screen holds it when "Gravar" is pressed, with the answers of
// the questions asked before the transaction.
struct TDadosAtendimento
{
    int Empresa = 0;
    int Usuario = 0; // the agent: history, removed lines, the mark, the visit

    // The attendance ("Cadastro"): the type (ComboAtend, empty for none) and the visit status
    // (none chosen: empty). The visit step with its answers (PerguntaVisitas); its order is set
    // by the save.
    QString TipoAtendimento;
    std::optional<TStatusVisita> StatusVisita;
    TRegistroVisitaAtendimento Visita;

    // The client: its code (0 for none yet) and, while it is being edited, the screen's own
    // writes of its rows run inside the save's transaction, returning its code.
    int Cliente = 0;
    std::function<int()> GravaCliente;
    // The focused code edit's check (ValidaCodigoExistente), raising its text; null for none.
    std::function<void()> ValidaCodigoFocado;

    // The order: inserted (new) or altered (Pedido its code).
    bool Inserindo = true;
    int Pedido = 0;
    QString Situacao; // the code chosen in ComboSit ("NC", "AP", "CA", "AA"), empty for none
    // When the alteration began (empty and 0 for a new order).
    QString StatusAnterior;
    double TotalAtendidoAnterior = 0;
    ListaReservaPV Reserva;
    ListaAtendimentoPV Atendimento;
    ListaItensPV ItensAnteriores;

    int Rca = 0;                    // pvparcod
    int RcaAlternativo = 0;         // pvrcaaltparcod
    int Avalista = 0;               // pvavalparcod
    int Operacao = 0;               // pvopnfcod
    int TipoCobranca = 0;           // pvtccod
    int Plano = 0;                  // pvppcod
    int CanalAtendimento = 0;       // ComboCA's code (pv_canal_atendimento), 0 for none
    int LivroPreco = 0;             // the client's book, for the plan's column
    QString PedidoCliente;          // pvpedcli
    QString CodigoRemoto;           // pvcodrem
    QDateTime DataLancamento;       // pvdlanc (now when not valid)
    double ValorTotal = 0;          // pvvt
    std::optional<double> Desconto; // pvdesc (none: 0)
    double DescontoBonificacao = 0; // Edit10
    QString CnpjCpfCliente;         // the client's document as shown
    TMemoAtendimento ObsNota, DadosCobranca, ObsPedido,
        ObsMapa; // pvobs, pvdadoscob, pvobspv, pvobsmap
    // The header's other columns the screen fills, written as they are.
    QMap<QString, Variant> Colunas;
    std::vector<TLinhaAtendimento> Linhas;

    // The answer to "Esse plano de pagamento não é o plano de pagamento máximo deste cliente.
    // Deseja gravar este pedido mesmo assim ?", asked before the transaction (Verificar).
    bool AceitaPlanoDiferente = false;
};

// A refused save: the message with its kind (MostraMensagem's flag) and the control the screen
// focuses.
class TRecusaAtendimento : public Exception
{
public:
    enum TAlvo { alNenhum, alValorAtendido, alTipoCobranca };
    TRecusaAtendimento(const QString &mensagem, int tipo, TAlvo alvo = alNenhum)
        : Exception(mensagem), tipo_(tipo), alvo_(alvo)
    {
    }
    QString ClassName() const override { return QStringLiteral("TRecusaAtendimento"); }
    int Tipo() const { return tipo_; }
    TAlvo Alvo() const { return alvo_; }

private:
    int tipo_;
    TAlvo alvo_;
};

// What the screen must ask before the save starts its transaction.
struct TPerguntasAtendimento
{
    bool PlanoDiferente = false; // the maximum-plan question
};

struct TResultadoAtendimento
{
    bool GravouPedido = false;
    int Pedido = 0;
    int Cliente = 0;
    QString Status;
    int ItensAtendidos = 0;
    double TotalAtendido = 0;
    std::vector<double> Atendidas; // per line
    // The cut report (MemoCortes), shown as a warning when MostraCortes; otherwise, for a saved
    // order, "Pedido Gravado com Sucesso".
    QStringList Cortes;
    bool MostraCortes = false;
    bool MostraSucesso = false;
    TRegistroVisitaAtendimento::TResultado Visita;
};

// The history rows of a status change (pvs), in the program's texts.
QString TextoHistoricoAtendimento(const QString &status);

// The save.
//
//     TServicoGravarAtendimento servico(dados);
//     if (servico.Verificar().PlanoDiferente) ... ask; No stops here, nothing started ...
//     TResultadoAtendimento r = servico.Gravar(); // one transaction, committed
//     ... after the commit: the cut report or the success, the visit's result, the lists ...
//
// Verificar runs the checks that need no transaction and tells what to ask. Gravar begins the
// transaction with the locks in the program's order (the order and its lines, the client, the
// stock rows in product order), checks an altered order again on its locked row (still in a
// status this screen may change, in the status its alteration began with, marked by nobody else),
// runs the checks in their order, works the attended quantities out from the stock as it stands
// under the locks, and writes client, order, lines, history, commissions, reservation (the kept
// value moved by the order's difference) and visit. A refusal (TRecusaAtendimento, or the text a
// shared check raises) or any failure rolls everything back; nothing is shown by the service.
class TServicoGravarAtendimento
{
public:
    explicit TServicoGravarAtendimento(TDadosAtendimento dados);

    TPerguntasAtendimento Verificar();
    TResultadoAtendimento Gravar();

    const TDadosAtendimento &Dados() const { return d_; }
    // Round trips of the last Gravar.
    quint64 Viagens() const { return viagens_; }

private:
    void VerificaCampos() const;
    bool PerguntaPlano() const;
    TResultadoAtendimento GravarUmaVez();

    TDadosAtendimento d_;
    bool verificado_ = false;
    quint64 viagens_ = 0;
};
