#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TDBEdit;
class TDBGrid;
class TDMPropImportacao;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TServicoPropImportacao;
class TSpeedButton;
class TTabSheet;
class TToolButton;
namespace importacao {
struct TEditoresProduto;
}

// "Proposta de Importação" (form key "formpropimportacao"; one instance, FormPropImportacao):
// the costing sheet of an import before it is made. The header holds the supplier, the client
// it is made for, the exchange rates and fees and the weights; the product panel types one item
// at a time, its freight, customs value, import taxes, ICMS by inside, storage and insurance
// computed as the clerk moves along (importacao::CalculoPropImportacao); "Despesas" types the
// other expenses, one per operation type, their value proposed by the type. The proposal lives
// in its own TDMPropImportacao, which TServicoPropImportacao saves (with the items' costs) and
// deletes (logically).
class TFormPropImportacao : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPropImportacao(QWidget *parent = nullptr);
    ~TFormPropImportacao() override;

    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet3 = nullptr, *tbsObs = nullptr;
    TToolButton *tbImprProp = nullptr;
    // Header.
    TDBEdit *DBEdit15 = nullptr, *DBEdit26 = nullptr, *DBEdit1 = nullptr, *DBEdit25 = nullptr,
            *DBEdit9 = nullptr, *DBEdit6 = nullptr, *DBEdit24 = nullptr, *DBEdit7 = nullptr,
            *DBEdit13 = nullptr, *DBEdit23 = nullptr, *DBEdit8 = nullptr, *DBEdit12 = nullptr,
            *DBEdit5 = nullptr, *DBEdit14 = nullptr, *DBEdit16 = nullptr, *DBEdit17 = nullptr,
            *DBEdit19 = nullptr, *DBEdit18 = nullptr, *DBEdit10 = nullptr, *DBEdit11 = nullptr,
            *DBEdit2 = nullptr;
    TEdit *EditForDes = nullptr, *EditForFan = nullptr, *EditCliDes = nullptr,
          *EditCliFan = nullptr;
    TSpeedButton *bbForn = nullptr, *sbaddfor = nullptr, *bbCli = nullptr, *sbaddcli = nullptr;
    // Product panel and its value editors.
    TPanel *PanelProduto = nullptr;
    TEdit *Edit10 = nullptr, *EditProDes = nullptr, *EditUveCod = nullptr, *EditUveDes = nullptr,
          *EditUN = nullptr, *EditProRef = nullptr, *EditNFISeq = nullptr, *EditQtde = nullptr,
          *EditMult = nullptr, *EditValorUnit = nullptr, *EditValor = nullptr,
          *EditVlTaxaForn = nullptr, *EditVlFrete = nullptr, *EditAliqMariMerc = nullptr,
          *EditVlMarMerc = nullptr, *EditAliqII = nullptr, *EditBCII = nullptr, *EditVlII = nullptr,
          *EditAliqIPI = nullptr, *EditBCIPI = nullptr, *EditVLIPI = nullptr,
          *EditDIVlSiscomex = nullptr, *EditAliqPis = nullptr, *EditBCPis = nullptr,
          *EditVlPis = nullptr, *EditAliqCofins = nullptr, *EditBCCofins = nullptr,
          *EditVlCofins = nullptr, *EditVlIsento = nullptr, *EditVlOutros = nullptr,
          *EditDespNRat = nullptr, *EditOutrasDesp = nullptr, *EditAliqICMS = nullptr,
          *EditBCICMS = nullptr, *EditVLICMS = nullptr, *EditTaxaDest = nullptr,
          *EditAssTec = nullptr, *EditFretePorto = nullptr, *EditFreteCliente = nullptr,
          *EditTaxaBancaria = nullptr, *EditPeriodo = nullptr, *EditVlArmazenagem = nullptr;
    TSpeedButton *bbPro = nullptr, *bbseta = nullptr, *sbaddpro = nullptr, *bbOrigemFrete = nullptr,
                 *bbSiscomex = nullptr;
    TDBGrid *DBGrid2 = nullptr, *DBGrid1 = nullptr;
    TGroupBox *GroupTotais = nullptr;
    // Expenses page.
    TPanel *Panel5 = nullptr;
    TEdit *EditTopCod = nullptr, *EditTopDes = nullptr, *Edit1 = nullptr, *Edit9 = nullptr;
    TSpeedButton *bbTopCod = nullptr;
    TLabel *lbTotalNFOD = nullptr;
    TMemo *Mnfobs = nullptr;

    // One of the seventeen totals of "Totais" by its name ("lbTotalVlProdutos" …).
    TLabel *LabelTotal(const QString &nome) const { return totais_.value(nome); }

    TDMPropImportacao *DM() const { return dm_; }
    TServicoPropImportacao *Servico() const { return servico_.get(); }
    TDataSource *ObtemDataSource() override;

    // The screen's state, kept for the program's run.
    static QString ObservacaoGravada;
    // The working values of the last freight and customs calculation.
    int ZonaFrete = 0;
    double PesoTaxado = 0, ValorAduaneiroItem = 0;

    // Life cycle.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // Commands.
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprPropClick(QObject *sender);

    // Header.
    void DBEdit1Enter(QObject *sender);
    void DBEdit1Exit(QObject *sender);
    void DBEdit25Enter(QObject *sender);
    void DBEdit25Exit(QObject *sender);
    void bbFornClick(QObject *sender);
    void bbCliClick(QObject *sender);
    void sbaddforClick(QObject *sender);
    void sbaddcliClick(QObject *sender);
    void DBEdit5Exit(QObject *sender);
    void CarregaObservacao();
    void GravaObservacao();
    void CarregaControlesSQL();
    // The seventeen totals summed again from the items; the expense total from the rows.
    void RecalculaTotais();
    void AtualizaTotalDespesas();

    // Product panel.
    void Panel10Enter(QObject *sender);
    void Edit10Enter(QObject *sender);
    void Edit10Change(QObject *sender);
    void Edit10KeyPress(QObject *sender, QChar &key);
    void Edit10Exit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void sbaddproClick(QObject *sender);
    void PanelProdutoExit(QObject *sender);
    bool BuscaProdutoPorCodigo();
    void PreencheEmbalagem();
    // Items.
    void IncluiItem();
    bool ValidaItem();
    void GravaItem();
    void GravaPisCofinsItem();
    void VerificaItemExistente();
    void RenumeraItens();
    void CarregaItemGrid();
    void IncluiItemImportado();
    void DBGrid2DblClick(QObject *sender);
    // The calculations of the value editors.
    void EditValorUnitExit(QObject *sender);
    void EditVlFreteEnter(QObject *sender);
    void EditVlFreteExit(QObject *sender);
    void EditAliqMariMercExit(QObject *sender);
    void EditBCIIExit(QObject *sender);
    void EditBCIPIEnter(QObject *sender);
    void EditBCIPIExit(QObject *sender);
    void EditDIVlSiscomexEnter(QObject *sender);
    void EditPisExit(QObject *sender);
    void EditCofinsExit(QObject *sender);
    void EditICMSExit(QObject *sender);
    void EditVlArmazenagemEnter(QObject *sender);
    void bbOrigemFreteClick(QObject *sender);
    void bbSiscomexClick(QObject *sender);
    double TaxaOrigemItem() const;
    double CambioFrete() const;
    // Expenses.
    void Edit9Enter(QObject *sender);
    void IncluiDespesas();
    bool ValidaDespesa();
    void GravaDespesa();
    void PreencheDespesa();
    void VerificaDespesaExistente();
    void CarregaDespesa();
    void CarregaDespesaGrid();
    void Panel5Exit(QObject *sender);
    void DBGrid1DblClick(QObject *sender);

private:
    void MontaTela();
    void MontaCabecalho(QWidget *p);
    void MontaPainelProduto(QWidget *p);
    void MontaTotais(QWidget *p);
    void MontaDespesas(QWidget *p);
    TField &CampoPI(const char *nome) const;
    TField &CampoItem(const char *nome) const;
    double Cabecalho(const char *nome) const;
    bool Inserindo() const;
    bool TemItens() const;
    importacao::TEditoresProduto Editores() const;
    // The item's amounts added to (sinal 1) or taken from (−1) the totals and the header.
    void SomaItem(double sinal);
    void MostraTotais();
    // Runs `acao`; a failure other than the silent abort shown as a warning.
    void MostrandoFalha(const std::function<void()> &acao);
    // A header code the items lock (supplier, client) left while inserting.
    void SaiCodigoTravado(TDBEdit *edit, const char *coluna, const QString &entrada,
                          const QList<QWidget *> &descricoes, const QString &mensagem);

    TDMPropImportacao *dm_ = nullptr;
    std::unique_ptr<TServicoPropImportacao> servico_;
    QHash<QString, TLabel *> totais_;
    QList<double> somas_;
    double totalDespesas_ = 0;
    QString fornecedorEntrada_, clienteEntrada_;
    QDateTime lancamentoDespesa_;
};

extern QPointer<TFormPropImportacao> FormPropImportacao;
