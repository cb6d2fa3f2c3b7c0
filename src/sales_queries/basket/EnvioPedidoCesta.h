#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// "Reservar" of the basket sales order: the order sent to the order server in the line format
// of its order-taking terminals, and the server's answer read back. The screen keeps nothing of
// the exchange in the database.

// The installation's order server: "ServidorPedidos.ini" of the program folder, section
// [ServidorPedidos] — Host, Porta (55256 when empty), TempoLimite (seconds, 30), and the
// values the server knows the counter by: NumeroCliente (the caption of the client line),
// CodigoCliente (the client line) and CNPJ. None is shipped.
struct TServidorPedidos
{
    QString Host;
    int Porta = 55256;
    int TempoLimiteSegundos = 30;
    QString NumeroCliente;
    QString CodigoCliente;
    QString CNPJ;

    static QString ArquivoConfiguracao();
    static TServidorPedidos Le();
};

// What is sent of the order, as the screen holds it (saved or not). Empty texts for an empty
// screen.
struct TPedidoEnvioCesta
{
    struct Linha
    {
        QString Produto;
        double QtdeAtendida = 0;
        double ValorVenda = 0;
    };
    QString Vendedor; // pvrcaparcod as text
    QString Pedido;   // pvcod
    double Total = 0; // pvvltotal
    QString Plano;
    QString TipoCobranca;
    QString PedidoCliente;
    QString Cliente;
    QString Operacao;
    QDate Data; // the date of pvcadhorario; null: empty line
    QList<Linha> Linhas;
};

// One line sent, after its caption in the send log.
struct TLinhaEnvioCesta
{
    QString Legenda;
    QString Texto;
};

// The lines in order: the header (the collection line only for types 1, 2 and 3), five per
// basket line, "pvfim" and "i!".
QList<TLinhaEnvioCesta> MontaEnvioPedidoCesta(const TPedidoEnvioCesta &pedido,
                                              const TServidorPedidos &servidor);

// The exchange: connects, sends the lines (each caption to `envio` first), then reads the answer
// up to "fim", every non-empty line to `retorno`, and disconnects. A failure (no server, refused,
// closed or silent past the time-out) raises ENetError; the lines read so far have reached
// `retorno`.
void EnviaPedidoCesta(const TServidorPedidos &servidor, const QList<TLinhaEnvioCesta> &linhas,
                      const std::function<void(const QString &)> &envio,
                      const std::function<void(const QString &)> &retorno);
