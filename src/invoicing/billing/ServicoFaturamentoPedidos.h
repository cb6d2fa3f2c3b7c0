#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class TDatabase;

// What the billing screens hand the run ("Dados do Faturamento").
struct TDadosFaturamento
{
    int Empresa = 0;
    Variant Funcionario = 0; // usu.usufunparcod of the login (RetornaFuncionarioUsuario)
    QDate Emissao;
    QDate Saida;
    QTime HoraSaida;
    int Transportadora = 0; // EditT, 0: none
    int Veiculo = 0;        // EditV
    int Motorista = 0;      // EditM
    int Boleto = 0;         // EditBol: the bank-slip charge type for slips bound to no bank
    // The departure moment sent to the server: the departure date at the departure time.
    QDateTime MomentoSaida() const { return QDateTime(Saida, HoraSaida); }
};

// The bank-slip rule refused: the screen shows it against its "Boleto" edit.
class TExcecaoBoleto : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("TExcecaoBoleto"); }
};

// How a run ended.
struct TResultadoFaturamento
{
    int Notas = 0;            // invoices written and committed
    bool Validacao = false;   // the loading's validation answered messages: nothing billed
    QList<int> Carregamentos; // loadings created for the billed orders (confcarregpvsta 'A'/'M')
};

// The billing of approved orders (the order-billing screen) and of a loading (the
// loading-billing screen), GUI-free: one code path for the screens, tests and the benchmark.
//
// Before anything is written: the bank-slip rule, the four date rules, the NCM codes of the
// orders and the overdue-titles questions (all asked before the transaction begins, so no lock
// waits on the clerk). Then one transaction on `banco` (the shared connection when null, owned
// by `dono` through TControleTransacao) takes its locks in the program's order (the loading row;
// its orders in code order; their clients; the number-sequence rows (`el`) of their operations'
// layouts; their products' stock rows in product order — one statement each, the codes bound
// as one array) and bills order by order with the server functions "f_validar_faturamento",
// "f_realizar_faturamento" and "f_tratar_reserva"; derived orders ("f_gerar_pedido_indice") are
// billed right after their source. A billing answered 0 or less raises "Erro no Faturamento do
// Pedido: " … and the whole run is rolled back; any other error too.
class TServicoFaturamentoPedidos
{
public:
    explicit TServicoFaturamentoPedidos(const TDadosFaturamento &dados, TDatabase *banco = nullptr,
                                        const void *dono = nullptr);

    // A line of the run's log (the screen's memo).
    std::function<void(const QString &)> Registra;
    // A yes/no question (the overdue titles); true for yes. Without it the answer is no.
    std::function<bool(const QString &)> Pergunta;
    // The first order passed validation (the screens show their result page).
    std::function<void()> MostraResultado;

    // The four date rules against the server's date `hoje`; raises with the rule's text.
    static void ConfereDatas(const QDate &hoje, const QDate &emissao, const QDate &saida);

    // The marked orders, in grid order. Orders with validation messages are logged and skipped;
    // the others billed and committed together.
    TResultadoFaturamento FaturarPedidos(const QList<int> &pedidos);

    // Every order of the loading. Validation messages on any order: logged, nothing billed.
    // Without a carrier, Pergunta asks whether to go on (no: "Informe a transportadora para
    // continuar.").
    TResultadoFaturamento FaturarCarregamento(int carregamento);

    // Whether the last run got past its checks (the order-billing screen starts the NF-e
    // sender after such a run, billed or failed).
    bool Iniciou() const { return iniciou_; }

    // Starts the companion NF-e sender when no process of it runs; nothing when it is not
    // installed. The executable's name.
    static const QString EnviadorNFe;
    static void IniciaEnviadorNFe();

private:
    void ConfereBoleto(const QString &condicao, const Variant &parametro) const;
    void ConfereNCM(const QString &filtro, const Variant &parametro) const;
    void Travas(const QString &pedidos, const Variant &parametros, int carregamento) const;
    void FaturaPedido(int pedido, const QDateTime &agora, TResultadoFaturamento &r) const;
    // The loading whose orders are all billed (or deleted) leaves the loadings to bill: "FT",
    // its current status row closed and a row "Carregamento faturado." opened.
    void FechaCarregamentoFaturado(int carregamento, const QDateTime &agora) const;
    void Log(const QString &linha) const;
    QDate Hoje() const; // the server's date

    TDadosFaturamento dados_;
    TDatabase *banco_;
    const void *dono_;
    bool iniciou_ = false;
};
