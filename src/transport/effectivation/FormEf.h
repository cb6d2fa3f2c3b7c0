#pragma once

#include "core/forms/FormBase.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/ui/Colors.h"
#include "sales/ColunasCodigoDesdobramento.h"
#include "sales/DesdobramentoParcelas.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TPageControl;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolButton;

// "Efetivação de Carregamento" (keys "formef" and "formefbl", classic items `finnrecefCar` and
// `finnrecefBalcao`, one instance): the outgoing documents of a loading effectivated. Page 0
// lists the loadings with their totals (SqlCarregamentosEfetivacao), page 1 the documents of one
// loading and its three summaries, page 2 ("Desdobramento") settles the open instalments of the
// marked documents by collection type or unfolds them into typed documents, page 3 asks the
// print manager for the effectivation listing. Documents without titles are stamped by
// TServicoEfetivacaoSemContas.
class TFormEf : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEf(QWidget *parent = nullptr);
    ~TFormEf() override;

    TToolButton *tbSelecionar, *tbGravar, *tbImprimir, *tbSair;
    TEdit *EditCXCod, *EditCXDes;
    TSpeedButton *bbCx;
    TPageControl *PageControl1;
    TTabSheet *TbSCar, *TbSEfetivacaoCar, *TbSDesdobramento, *TbSConsulta;

    // Page 0.
    TEdit *EditFCarEmpCod, *EditFCarEmpDes, *EdtNota, *EditFCarCliCod, *EditFCarCliDes;
    TSpeedButton *bbFCarEmp, *bbFCarCli;
    TComboBox *CBCarSituacao;
    TQuery *QueryCar;
    TDataSource *DsCar;
    TDBGrid *DBGridCar;
    TStatusBar *StatusBar5;

    // Page 1.
    TEdit *EditCarCod, *EditTCCod, *EditTCTDoc, *EditTCDes;
    TSpeedButton *bbTC;
    TComboBox *CBSituacao, *cbTipo;
    TQuery *QueryNF, *QueryNFResCobOrig, *QueryNFResCobEfet, *QueryNFResOp;
    TDataSource *DsNF, *DsResCobOrig, *DsResCobEfet, *DsResOp;
    TDBGrid *DBGrid3, *DBGridResCobOrig, *DBGridResCobEfet, *DBGridResOp;
    TGridCustomizado *GradeNF;
    TLabel *LabelTotal, *LabelTotalEfet, *LabelTotalPend, *LabelDica;

    // Page 2.
    TQuery *QueryCPRPG, *QueryDoc;
    TDataSource *DSCPRPG, *DsDoc;
    TDBGrid *DBGridCPRPG, *DBGridDoc;
    TSpeedButton *bbImprExtPro;
    TStatusBar *StatusBarParcelas, *StatusBarDocumentos, *StatusBarDiferencas;

    // Page 3.
    TDateTimePicker *DTPDe, *DTPAte;
    TEdit *EditMotCod, *EditMotDes, *EditFiltroCarCod;
    TSpeedButton *bbMot, *bbSelAb;
    TComboBox *cbGrupo, *CbFiltroSit;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void bbSelAbClick(QObject *sender);
    void PageControl1Change(QObject *sender);
    void DBGridCarDblClick(QObject *sender);
    void DBGrid3DblClick(QObject *sender);
    void DBGrid3TitleClick(TColumn *coluna);

    // The viewer's request of "&Imprimir": "ov_demonstrativo_efetivacao" with "P_CAR".
    TRelatorioVisualizador RelatorioDemonstrativo() const;

    void SelecionarCarregamentos();
    void SelecionarDocumentos();
    void AtualizarTotaisCarregamento();
    void AtualizarBotaoImprimir();
    bool PossuiContas();
    int TipoEfetivacaoSelecionada();

    // Page 2.
    void CarregarParcelas();
    void EfetivarParcelas();
    void AtualizarDiferencas();
    void AtualizarTotaisDocumentos();
    double CreditoDisponivelCliente();
    QString RetornaSQLGrid(const QString &coluna, int tipo) const;
    void DBGridCPRPGDblClick(QObject *sender);
    void DBGridCPRPGTitleClick(TColumn *coluna);
    void DBGridCPRPGKeyPress(QObject *sender, QChar &key);
    void InserirDocumento();

    // The colours of the current rows: a pending loading red; a document without titles blue,
    // pending red, cancelled gray, else the grid's font colour.
    TColor CorCarregamento() const;
    TColor CorDocumento() const;

    // The running count and total of the marked instalments of the unfolding page.
    TParcelasMarcadas Marcadas() const { return marcadas_; }

private:
    void MontaPaginaCarregamentos();
    void MontaPaginaDocumentos();
    void MontaPaginaDesdobramento();
    void MontaPaginaConsulta();
    void EfetivarDocumentos();
    void MostraTotaisParcelas();
    void DocumentoNovo(TDataSet &documento);
    void DocumentoAntesDeGravar(TDataSet &documento);
    void DBGridDocColExit(QObject *sender);
    void DBGridDocKeyPress(QObject *sender, QChar &key);
    void DBGridCPRPGColExit(QObject *sender);
    void ConfirmaAntesDeInserir();
    void VerificaDevolucao(TField &editado);
    void VerificaCredito(TField &editado);
    double DiferencaDevolucao() const;

    bool permiteAlterarCobranca_ = false;
    QDateTime dataHora_;
    int documentosMarcados_ = 0;
    int documentosAntes_ = 0; // the documents typed before the one being inserted
    TParcelasMarcadas marcadas_;
    double devolucaoTotal_ = 0;
    bool retornoConfirmado_ = false;
    // The values of the loading selected on page 0 (vl, vlaberto, vlefet) as last read.
    double totalCar_ = 0, abertoCar_ = 0, efetCar_ = 0;
    // The code columns of the unfolding page's two grids.
    std::unique_ptr<TColunasCodigoDesdobramento> codigosParcelas_, codigosDocumentos_;
};

extern QPointer<TFormEf> FormEf;
