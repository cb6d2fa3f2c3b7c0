#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "receiving/PaineisEntrada.h"
#include "receiving/TelasEntrada.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMImportacao;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPainelItemImportacao;
class TServicoNFImportacao;
class TSpeedButton;
class TToolButton;
namespace importacao {
class TNotaFiscal;
}
class TTabSheet;

// "Entrada de Importação" (form key "formnfimport"; one instance, FormNFImportacao): the entry
// invoice of imported goods, issued by the company itself under an operation of type "IM". The
// screen keeps the header with its operation, supplier, carrier, dates, freight type and typed
// totals, the account and cost centre of the payable and the observation; its invoice lives in
// its own TDMImportacao, which TServicoNFImportacao saves (numbering, stock, payables, in one
// transaction) and cancels. A saved invoice is never altered, only cancelled ("&Excluir").
//
// "Condições de Pagamento" types the payable's instalments, "Despesas" the expense documents
// of other suppliers; both stay in the data module's cache until the invoice is saved. The page
// "Itens" holds the item panel (TPainelItemImportacao) over the invoice's items.
class TFormNFImportacao : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormNFImportacao(QWidget *parent = nullptr);
    ~TFormNFImportacao() override;

    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    // Header (page "Notas Fiscais").
    TDBEdit *DBEditOpnfCod = nullptr, *DBEdit1 = nullptr, *DBEditTranspCod = nullptr,
            *DBEditPed = nullptr, *DBEdit8 = nullptr, *DBEdit6 = nullptr, *DBEdit7 = nullptr,
            *DBEdit3 = nullptr, *DBEdit4 = nullptr, *DBEdit20 = nullptr, *DBEdit21 = nullptr,
            *DBEdit22 = nullptr;
    TEdit *EditOpNFDes = nullptr, *EditForDes = nullptr, *EditForFan = nullptr,
          *EditTranspDes = nullptr, *EditNFNum = nullptr, *EditNFSerie = nullptr,
          *EditContaCod = nullptr, *EditContaDes = nullptr, *EditCentroCustoCod = nullptr,
          *EditCentroCustoDes = nullptr;
    TSpeedButton *bbOpNF = nullptr, *bbForn = nullptr, *sbaddfor = nullptr, *bbTransp = nullptr,
                 *bbConta = nullptr, *bbCentroCusto = nullptr;
    TComboBox *cbModelo = nullptr;
    TPanel *PanelTf = nullptr;
    TDBRadioGroup *DBRadioGroupTf = nullptr;
    TMemo *Mnfobs = nullptr;
    // "Condições de Pagamento" on the first page; its editors are the instalment panel's.
    TGroupBox *GroupParcelas = nullptr;
    TDBGrid *DBGridCP = nullptr, *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    // The instalment panel (enabled by an operation that generates payables) and its totals.
    TEdit *Edit1 = nullptr, *EditTCCod = nullptr, *EditTCDes = nullptr, *Edit2 = nullptr,
          *MkVenc = nullptr;
    TSpeedButton *bbTC = nullptr;
    TLabel *lbTotalParcelas = nullptr, *lbDifTotalNF = nullptr;
    // The expense panel of "Despesas" and its total.
    TPanel *Panel5 = nullptr;
    TEdit *EditOPNFCod2 = nullptr, *EditOpNFDes2 = nullptr, *EditForCod2 = nullptr,
          *EditForDes2 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr, *MKDEmi = nullptr,
          *MKDSaid = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *EditTCODCod = nullptr,
          *EditTCODDes = nullptr, *Edit9 = nullptr, *MKVencDesp = nullptr, *EditNFODObs = nullptr;
    TSpeedButton *bbOpNF2 = nullptr, *bbForn2 = nullptr, *bbTCOD = nullptr;
    TLabel *lbTotalNFOD = nullptr;
    // The item panel of the page "Itens", with its totals.
    TPainelItemImportacao *PainelItens = nullptr;
    // The typed header totals by column (DBEdit5 "Valor Produtos" on nfvlpro … DBEdit2 "Valor
    // da Nota" on nfvl).
    TDBEdit *EditorValor(const QString &coluna) const { return valores_.value(coluna); }

    TDMImportacao *DM() const { return dm_; }
    TServicoNFImportacao *Servico() const { return servico_.get(); }
    TDataSource *ObtemDataSource() override;

    // The screen's state.
    int NotaPendente = 0;             // the pending invoice the user went on with (nfcod)
    bool ImportadaXML = false;        // the items came from a DI file
    static QString ObservacaoGravada; // the observation last read or written

    // Life cycle.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);

    // The lookups' statements (kind 1 by code, kind 2 the listing) of every code editor of the
    // screen, its panels' included, by the editor's or its button's name.
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // Header rules.
    void AtualizaOperacao();
    void CarregaContaCentroCusto();
    void CarregaObservacao();
    void CarregaControlesSQL();
    void AjustaDataSaida();
    void VerificaNotaCadastrada();
    void GravaObservacao();
    bool TemItens() const;

    // Handlers.
    void bbOpNFClick(QObject *sender);
    void DBEdit1Enter(QObject *sender);
    void DBEdit1Exit(QObject *sender);
    void bbFornClick(QObject *sender);
    void sbaddforClick(QObject *sender);
    void DBEdit6Enter(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBEdit8Enter(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    void DBEdit5Exit(QObject *sender);
    void DBRadioGroupTfEnter(QObject *sender);
    void DBRadioGroupTfChange(QObject *sender);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    // Instalments.
    void IncluiParcela();
    bool ValidaParcela();
    void GravaParcela();
    void AtualizaTotalParcelas();
    void Edit1Enter(QObject *sender);
    void Edit1Exit(QObject *sender);
    // The keys of the panels' editors: the series upper case, the others digits and ','; Enter
    // in a due date adds its instalment or expense document.
    void Edit1KeyPress(QObject *sender, QChar &key);
    void TabSheet4Exit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);
    // Expense documents.
    void IncluiDespesa();
    bool ValidaDespesa();
    void GravaDespesa();
    void PreencheDespesa();
    void VerificaDespesaExistente();
    void CarregaDespesa();
    void AtualizaTotalDespesas();
    void Edit6Exit(QObject *sender);
    void Panel5Exit(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    // The expense panel's editors in the shared checks' terms.
    entrada::TEditoresOutroDocumento EditoresDespesa() const;

    // Items from a DI XML file ("&Importar XML": the guards, the file dialog, the model), the
    // file's name refused when another invoice of the company not voided used it, and the
    // product assignment of an item read from a file.
    TToolButton *tbImportar = nullptr;
    void tbImportarClick(QObject *sender);
    void VerificaArquivoXML(const QString &nome);
    // The header amounts and one item per product of each addition; all or nothing (a failure
    // leaves the invoice as it was).
    void CarregaItensXML(const importacao::TNotaFiscal &nota);
    // An item read from a file gets its product, packaging, fiscal codes and clearance data in
    // the item dialog (its amounts and taxes stay); only while the invoice is edited.
    void AssociaProdutoItem();
    // "&Importar XML" only on a new invoice without items.
    void HabilitaImportar();

    // A double click on an item (F2 too): an item of a DI file without product goes to the
    // product assignment; any other is put in the panel to be altered or deleted.
    void DBGrid2DblClick(QObject *sender);

private:
    void MontaTela();
    void MontaCabecalho(QWidget *p);
    void MontaParcelas(QWidget *p);
    // The invoice value: the ICMS base when positive, else other expenses + products + IPI +
    // ICMS.
    void RecalculaValorNota();
    void MontaDespesas(QWidget *p);
    TField &CampoNF(const char *nome) const;
    bool Inserindo() const;
    void PreparaNovaNota();
    // The pending invoice of the logged user, offered on opening (its nfcod or 0).
    void OferecePendente();
    void MostraFalha(const Exception &e);
    // Runs `acao`; a failure other than the silent abort shown as a warning.
    void MostrandoFalha(const std::function<void()> &acao);
    void FornecedorEscolhido();

    TDMImportacao *dm_ = nullptr;
    std::unique_ptr<TServicoNFImportacao> servico_;
    QHash<QString, TDBEdit *> valores_;
    QString fornecedorEntrada_, dataEmissaoEntrada_, dataLancamentoEntrada_, tipoFreteEntrada_;
    QString modoBuscaProduto_; // the product search's mode kept between runs
    QString parcelaEntrada_;   // the instalment number when Edit1 was entered
    QDateTime lancamentoDespesa_;
    entrada::TEditoresParcela editoresParcela_;
    class TDonoItens;
    std::unique_ptr<TDonoItens> donoItens_;
};

extern QPointer<TFormNFImportacao> FormNFImportacao;
