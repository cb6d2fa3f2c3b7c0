#pragma once

#include "sales/ExtratoDocumentos.h"

#include <QObject>
#include <QString>

#include <functional>

class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TGroupBox;
class TMemo;
class TPageControl;
class TQuery;
class TTabSheet;

// What a screen decides of the client's history it shows.
struct TCondicoesHistoricoCliente
{
    // The open titles' statement (its statuses and columns).
    TExtratoDocumentos Extrato = TExtratoDocumentos::PaginaPedido;
    // "Acumulado" counts the sales of the company given to Carrega only (otherwise of all).
    bool AcumuladoDaEmpresa = false;
    // The captions of the statement page and of its invoice page.
    QString LegendaExtrato = QStringLiteral("Extrato");
    QString LegendaNotas = QStringLiteral("Histórico de Compras");
};

// The client's history, read-only, as pages of a screen's page control: "Extrato" (the invoices
// with their items, "Extrato Financeiro", the finished and the pending orders with their items),
// "Gerencial" (collection types, alternative sellers, credit protections) and "Visitas" (the
// performed visits, newest first, with the text of the current one). Each statement is built
// once and runs by the client (and the company where a figure is the company's); the items
// follow the invoice or order scrolled to. The visit sheet and the customer-service screen place
// the same panel, each with its own conditions.
class TPainelHistoricoCliente : public QObject
{
    Q_OBJECT
public:
    // Adds the three pages to `paginas`; the datasets belong to the panel.
    TPainelHistoricoCliente(const TCondicoesHistoricoCliente &condicoes, TPageControl *paginas,
                            QObject *dono);
    ~TPainelHistoricoCliente() override;

    // Reads the history of `cliente` (`empresa` the current company, for the available credit
    // and, when the conditions say so, "Acumulado"); 0 empties every page. The open titles'
    // statement must be one of a client (not the client group's).
    void Carrega(int cliente, int empresa);
    void Fecha();
    int Cliente() const { return cliente_; }

    // The statements, for the screens and for measurement.
    static QString SQLResumo(bool acumuladoDaEmpresa);
    static QString SQLNotas();
    static QString SQLItensNota();
    static QString SQLPedidos(bool pendentes);
    static QString SQLItensPedido();
    static QString SQLVisitas();

    TCondicoesHistoricoCliente Condicoes;
    TTabSheet *TabSheetExtrato, *TabSheetGerencial, *TabSheetVisitas;
    TPageControl *PageControlExtrato;
    TTabSheet *TabSheetNotas, *TabSheetFinanceiro, *TabSheetHistPV, *TabSheetPendentes;

    // The client's figures: purchases, credit limit and available credit, block.
    TQuery *QDados;
    TQuery *QueryExt, *QueryNF, *QueryNFI, *QHistPV, *QHistPVI, *QiPV, *QiPVI;
    TQuery *QueryCliTC, *QueryCliRCA, *QueryCliPCred, *QVisitasCli;
    TDataSource *DsDados, *DsExt, *DsNF, *DsNFI, *DsHistPV, *DsHistPVI, *DsiPV, *DsiPVI, *DsCliTC,
        *DsCliRCA, *DsCliPCred, *DsVisitasCli;
    // "Limite de Crédito" ("Limite", "Registro", "Vencimento", "Disponível"): on the financial
    // page unless the screen places it elsewhere.
    TGroupBox *GroupBoxLimite;
    TDBEdit *DBEditLimite, *DBEditLimReg, *DBEditLimVenc, *DBEditDisponivel;
    TDBEdit *DBEditPriCompra, *DBEditUltCompra, *DBEditAcumulado, *DBEditVencido, *DBEditPrazo,
        *DBEditMaiorCompra, *DBEditMaiorAtraso, *DBEditBloqueado, *DBEditDataBloq;
    TDBMemo *DBMemoObsBloq;
    TDBGrid *DBGridNF, *DBGridNFI, *DBGridExt, *DBGridHistPV, *DBGridHistPVI, *DBGridiPV,
        *DBGridiPVI, *DBGridCliTC, *DBGridCliRCA, *DBGridCliPCred, *DBGridVisitas;
    TMemo *MemoVisita;
    // The performed visit scrolled to on "Visitas" (0 when none, also when the history closes),
    // for what a screen shows beside it.
    std::function<void(int visita)> VisitaMudou;

private:
    void MontaFinanceiro();
    void MontaGerencial();
    void MontaVisitas();

    int cliente_ = 0;
};
