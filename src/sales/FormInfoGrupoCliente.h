#pragma once

#include "core/forms/FormBase.h"

class TBitBtn;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TMemo;
class TPanel;
class TQuery;

// "Análise do Cliente" for a client group: the open titles of every client of the order's
// client's group that are at least the company's confdiasatraso days overdue, with each client's
// purchase summary. The user may block every client of the group (when the company allows it,
// confbloqgrupocliente 'S'); the caller then stops the sale.
//
// Caller contract (the order screens' client checks): create, CarregarGrupo with the client; no
// pending titles (PossuiPendencias false): the sale goes on and nothing is shown; otherwise show
// it modally, then Bloqueado stops the sale, else "Deseja continuar com a venda para esse
// cliente?" decides. VendaPermitida does all of it.
class TFormInfoGrupoCliente : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormInfoGrupoCliente(QWidget *parent = nullptr);
    ~TFormInfoGrupoCliente() override;

    // The user blocked the group's clients.
    bool Bloqueado = false;
    // The group read by CarregarGrupo (0: the client has none).
    int Grupo = 0;

    void CarregarGrupo(int cliente);
    bool PossuiPendencias() const;

    // The whole caller contract: true when the sale may go on.
    static bool VendaPermitida(int cliente);

    TPanel *PanelTitulo;
    TQuery *QueryExt;
    TDataSource *DsExt;
    TDBEdit *DBEditCgCodigo;
    TDBEdit *DBEditCgDescricao;
    TDBEdit *DBEditPrimCompra;
    TDBEdit *DBEditUltCompra;
    TDBEdit *DBEditMaiorCompra;
    TDBEdit *DBEditMaiorAtraso;
    TDBEdit *DBEditVencido;
    TDBGrid *DBGridTitulos;
    TPanel *PanelBloqueio;
    TMemo *MemoObs;
    TBitBtn *bbBloquear;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void bbBloquearClick(QObject *sender);
};
