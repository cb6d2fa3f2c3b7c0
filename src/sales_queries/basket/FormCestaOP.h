#pragma once

#include "core/forms/FormBase.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <vector>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// One stored item of one basket of the order on screen, as it was before the current change.
struct TComposicaoAnterior
{
    int Cesta = 0;
    int Item = 0;
    double QtdeCesta = 0; // baskets of the order
    double QtdeItem = 0;  // item quantity per basket
};

// What the baskets entered on screen since the last save or cancel take of one item.
struct TAlocacaoCesta
{
    int Cesta = 0;
    int Item = 0;
    double QtdeCesta = 0;
    double QtdeItem = 0;
};

// "Produção de Cestas Básicas": basket production orders (op, its baskets opi, the items of
// each basket opimp). An order says how many baskets of which basket products are to be
// assembled; while it is open ("AA") its items are reserved in stock. The user creates an order
// basket by basket, checked against the items' stock, alters an open order, deletes it ("EX"),
// lists orders by filters and prints the separation and production maps through the report
// reader. The order, its baskets, their items and the reservation of those items are written
// in one transaction, under the order's row lock and the items' stock locks, the reservation
// being the recount of the open orders. Classic item "vencestaop" (form key "formcestaop"); one
// instance (FormCestaOP).
class TFormCestaOP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaOP(QWidget *parent = nullptr);
    ~TFormCestaOP() override;

    static const QString Titulo;

    TQuery *QueryOP;
    TUpdateSQL *USOP;
    TDataSource *DsOP;
    TQuery *QueryOPI;
    TUpdateSQL *USOPI;
    TDataSource *DsOPI;
    TQuery *QueryOPIMP;
    TDataSource *DsOPIMP;
    TQuery *QueryCBI;
    TDataSource *DsCBI;
    TQuery *QueryOPAux, *QueryOPIAux, *QueryOPIMPAux;
    TDataSource *DsOPAux, *DsOPIAux, *DsOPIMPAux;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprSep, *tbImprProd,
        *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *tsOrdem, *tsRelacao;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDtLanc, *DBEditProposta, *DBEditFunc;
    TEdit *EditFuncDes;
    TPageControl *PageControl2;
    TTabSheet *tsInsercao, *tsCesta;
    TGroupBox *GroupBoxEntrada;
    TEdit *EditProCod, *EditProDes, *EditEstoque, *EditReservada, *EditBloqueada, *EditDisponivel,
        *EditEmbalagem, *EditQtde;
    TSpeedButton *bbPro, *bbModo;
    TDBGrid *DBGridCBI;
    TMemo *MemoObs;
    TDBGrid *DBGridOPI, *DBGridOPIMP;
    // Page "Relação".
    TDateTimePicker *DateDe, *DateAte;
    TCheckBox *cbQualquerData, *cbCrescente;
    TComboBox *cbStatus, *cbOrdenar;
    TEdit *EditRelCodigo, *EditRelProposta;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGridOPAux, *DBGridOPIAux, *DBGridOPIMPAux;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    // The in-memory lists of the order on screen.
    std::vector<TComposicaoAnterior> ComposicaoAnterior;
    std::vector<TAlocacaoCesta> AlocacoesCesta;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprSepClick(QObject *sender);
    void tbImprProdClick(QObject *sender);
    void bbSelecionarClick(QObject *sender);
    void bbModoClick(QObject *sender);

    // Opens the order of that code of the session's company (0: none).
    void AbrirOrdem(int codigo);

    void MemorizaComposicaoAnterior();
    void RegistraAlocacao(int cesta, int item, double qtdeCesta, double qtdeItem);
    void ZeraAlocacoesCesta(int cesta);
    void MostraEstoqueCesta();
    void VerificaCestaLancada();
    bool ValidaQuantidadeCesta();
    void LancaCestaOrdem();
    void AtualizaReservasOrdem();
    void CarregaObservacaoOrdem();
    void GravaObservacaoOrdem();
    // The product field's exit: the basket looked up, then VerificaCestaLancada and
    // MostraEstoqueCesta.
    void EditProCodExit(QObject *sender);
    // "Quantidade" as a number (0 when empty), whole or with two decimals by the company.
    double QuantidadeDigitada() const;
    // "Qtde Disp." and "Qtde. Final" of every row of the composition.
    void CalculaComposicao();
    // Clears the entry panel and closes the composition.
    void LimpaEntradaCesta();

    // The lookup statements of the product field: kind 1 by code, kind 2 the list.
    void MontarSQLPesquisa(QObject *controle, int tipo, QString &sql) const;

protected:
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void QueryOPAfterScroll();
    void QueryOPNewRecord();
    void QueryOPBeforePost();
    void QueryOPIAfterScroll();
    void QueryOPAuxAfterScroll();
    void QueryOPIAuxAfterScroll();
    void AtualizaEstado();
    bool Editando() const;
    bool TemOrdem() const;
    int CodigoOrdem() const;
    // The save's transaction; raises on failure with nothing written.
    void GravaOrdem(bool nova);
    void ImprimeMapa(const QString &relatorio, const QString &msgEdicao,
                     const QString &msgSemOrdem);
    // The availability of the items of the composition on screen, read when it opens.
    QMap<int, double> disponivelItens_;
    QString obsCarregada_;
    bool qtdeFracionada_ = false;
};

extern QPointer<TFormCestaOP> FormCestaOP;
