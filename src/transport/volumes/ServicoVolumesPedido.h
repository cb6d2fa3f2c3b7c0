#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;

// What the order volumes screen shows of one order: its own volumes and weights and the
// weights proposed for it (its own when above 0, else the sums over its items of the
// packaging's weight times the attended quantity).
struct TVolumesPedido
{
    int Pedido = 0;
    int Empresa = 0;
    int Cliente = 0;
    QString Status;
    double ValorTotal = 0;
    double Volumes = 0;
    double PesoBruto = 0; // proposed
    double PesoLiquido = 0;
};

// The carrier screen's filters. Statuses are the codes ticked ("AP", "AA", "MP", "MT", "FT");
// an empty list lists nothing.
struct TFiltroTranspPedido
{
    enum TDataEntrega { Todas, Informada, NaoInformada };
    int Empresa = 0;
    bool QualquerData = false;
    bool PorEntrega = false; // the period is of the delivery date, else of the entry date
    QDate De, Ate;
    int Transportadora = 0; // 0: any
    TDataEntrega DataEntrega = Todas;
    QList<QString> Status;
};

// A row of the carrier screen as read and as typed: the carrier, delivery freight and delivery
// date as they were read (`Lido*`) and as they are to be written.
struct TTransportePedido
{
    int Pedido = 0;
    int Empresa = 0;
    Variant LidoTransportadora = Variant::Null(), LidoFrete = Variant::Null(),
            LidaEntrega = Variant::Null();
    Variant Transportadora = Variant::Null(), Frete = Variant::Null(), Entrega = Variant::Null();
};

// Volumes, weights and transport data of sales orders before they are loaded, GUI-free.
class TServicoVolumesPedido
{
public:
    // The order of the volumes screen (:0 order, :1 company): one row with pvcod, pvcadhorario,
    // pvempparcod, pvcanal, pvsta, pvcliparcod, pvvltotal, pvvol, pvpesobruto, pvpesoliq and the
    // proposed f_pvpesobruto and f_pvpesoliq.
    static QString SqlPedido();
    static TVolumesPedido LerPedido(int pedido, int empresa);

    // The record search of the volumes screen (:0 the typed code pattern): the company's
    // outgoing orders neither invoiced nor deleted.
    static QString SqlBuscaPedidos(int empresa);

    // The order's items (:0 order, :1 company) by product name.
    static QString SqlItens();

    // Writes the volumes and both weights of an order still open (neither invoiced nor
    // deleted) of the company; refuses with TextoPedidoIndisponivel otherwise.
    static void GravarVolumes(int pedido, int empresa, double volumes, double pesoBruto,
                              double pesoLiquido, TDatabase *banco = nullptr);
    static QString TextoPedidoIndisponivel();

    // The carrier screen's list and its bound parameters (every filter bound, never written
    // into the statement). Columns pvcod, pvcliparcod, clides, locdes, pvvltotal, pesobruto,
    // pesoliq, tccod, tcdes, tctdoc, pvtranspparcod, transpdes, pvvlfreteentrega, pvdtentrega,
    // opnfcod, opnftopnfcod, pvcadhorario, pvempparcod, loccod; ordered by order code.
    static QString RetornaSQL(const TFiltroTranspPedido &filtro);
    // The status list's items as captioned ("AP  - Aceito Pendente " … "FT  - Faturado"); the
    // first four are the ones "Marcar/Desmarcar" ticks and clears.
    static QStringList ItensStatus();
    // The codes of ticked items: each caption's text before its " -", trimmed.
    static QList<QString> FiltroStatus(const QStringList &marcados);
    static Variant Parametros(const TFiltroTranspPedido &filtro);

    // Writes the carrier, freight and delivery date of the changed rows in one transaction,
    // orders locked in code order; a row another station changed since it was read refuses the
    // whole save (TextoAlteradoOutraEstacao naming the order) and nothing is written.
    static void GravarTransporte(const QList<TTransportePedido> &linhas,
                                 TDatabase *banco = nullptr);
    static QString TextoAlteradoOutraEstacao(int pedido);

    // The carrier lookups: its name by code (:0), the listing by name (:0).
    static QString SqlTransportadora();
    static QString SqlListaTransportadoras();
};
