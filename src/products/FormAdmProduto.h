#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorSQL;
class TDBGrid;
class TDataSource;
class TEdit;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// How a value typed on the apply page is written: a number (written only when above 0) or a
// text (written only when not empty).
enum class TTipoCampoAdm { Numerico, Texto };

// "Administração de Produtos": the current company's products selected by many filters into a
// grid where rows are ticked, the values of the page "Aplicar" written to every ticked product
// in one transaction, and the two exports (the grid, and the products with a recorded last
// receipt). Opened by the classic item "ComProAdminPro" (form key "formadmpro"); one instance
// (FormAdmProduto).
class TFormAdmProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmProduto(QWidget *parent = nullptr);
    ~TFormAdmProduto() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbExportarProEntrada, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabProdutos, *TabAplicar;

    // Page "Filtro".
    TEdit *EditFBusca;
    TComboBox *CBFCampo;
    TEdit *EditFForCod, *EditFForDes;
    TEdit *EditFDepCod, *EditFDepDes, *EditFSecpCod, *EditFSecpDes, *EditFCatCod, *EditFCatDes,
        *EditFScatCod, *EditFScatDes;
    TEdit *EditFCECod, *EditFCEDes, *EditFApCod, *EditFApDes, *EditFFamCod, *EditFFamDes,
        *EditMarcaCod, *EditMarcaDes;
    TComboBox *cbNCM, *cbPossuiCEST;
    TEdit *EditFNCMCod, *EditFNCMDes, *EditFCestCod, *EditFCestDes, *EditFGTCod, *EditFGTDes,
        *EditFCSTPISCod, *EditFCSTPISDes, *EditIPICod, *EditIPIDes;
    TComboBox *cbDispVen1, *cbDispFV1, *cbb2b, *cbForadeLinha, *cbOrdem, *CbStatusVenda;
    TEdit *EditNumRegistros, *EditDiasStatusVenda;
    TEdit *EditFEndereco, *EditFDep, *EditFRua, *EditFPredio, *EditFNivel, *EditFApto;

    // Page "Produtos".
    TQuery *QueryPro;
    TDataSource *DSPro;
    TDBGrid *DBGrid1;
    TQuery *QProRell;
    TDataSource *DsProRell;

    // Page "Aplicar".
    TEdit *EditAForCod, *EditAForDes;
    TComboBox *cbFornTipo;
    TEdit *EditADepCod, *EditADepDes, *EditASecpCod, *EditASecpDes, *EditACatCod, *EditACatDes,
        *EditAScatCod, *EditAScatDes;
    TEdit *EditANCMCod, *EditANCMDes, *EditACestCod, *EditACestDes;
    TCheckBox *cbACESTExtCod;
    TEdit *EditACSTPisCofinsCod, *EditACSTPisCofinsDes, *EditAIPICod, *EditAIPIDes, *EditAAliqIPI;
    TCheckBox *ChAproveitaIPI, *ChAproveitaICMS;
    TEdit *EditACeCod, *EditACeDes, *EditAAppCod, *EditAAppDes, *EditAFamCod, *EditAFamDes,
        *EditAMarcaCod, *EditAMarcaDes;
    TEdit *EditDespForn;
    TComboBox *cbDespFornTipo, *cbAForadeLinha, *cbDispVen2, *cbDispFV2, *cbAb2b;
    TEdit *DBEditEndereco, *DBEditDep, *DBEditRua, *DBEditPredio, *DBEditNivel, *DBEditApto;
    TBitBtn *bbAplicar;
    TProgressBar *Prgss;

    // The lookup statements of every code edit of both pages (kind 1 by code, kind 2 listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);

    // Column writes of the apply run: each adds "coluna = value" to its table's pending update
    // when the value is given (a number above 0, a text not empty). The value is bound, the
    // column is one of the program's names. A number that is not one raises with a message.
    void AplicarCampoPro(const QString &coluna, const QString &valor, TTipoCampoAdm tipo);
    void AplicarCampoEst(const QString &coluna, const QString &valor, TTipoCampoAdm tipo);
    void AplicarCampoFpe(const QString &coluna, const QString &valor, TTipoCampoAdm tipo);

    void FormShow(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void tbExportarClick(QObject *sender);
    void tbExportarProEntradaClick(QObject *sender);
    void bbAplicarClick(QObject *sender);
    void CbStatusVendaChange(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1TitleClick(TColumn *coluna);

    // The statement of each dataset as the last selection built it (for the tests and the
    // benchmark).
    QString SQLSelecao() const;

private:
    struct TAtribuicao
    {
        QString coluna;
        Variant valor;
    };
    void MontaFiltro();
    void MontaProdutos();
    void MontaAplicar();
    void LigaLookups();
    // The filter conditions with their named parameters; raises with a message when a number
    // typed is not one.
    QString MontaCondicoes(QHash<QString, Variant> &params) const;
    void InverteMarca();
    void MarcaTodos(const QString &marca);
    void AtualizaBotoes();
    void AdicionaAtribuicao(QList<TAtribuicao> &lista, const QString &coluna, const QString &valor,
                            TTipoCampoAdm tipo);
    // The writes of one group of ticked products, in the order of the run.
    void AplicaProdutos(const QList<int> &produtos);

    QHash<QObject *, int> lookups_;
    QList<TAtribuicao> pro_, est_, fpe_;
    TCriadorSQL *sqlCest_ = nullptr;
};

extern QPointer<TFormAdmProduto> FormAdmProduto;
