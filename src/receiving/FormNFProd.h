#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/ui/Form.h"
#include "receiving/ServicoNFProd.h"
#include "receiving/TelasEntrada.h"

#include <QList>
#include <QPointer>
#include <QString>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Entrada de Nota Fiscal de Produtor" (classic item "CompEntrNfProd", form key "formnfprod";
// one instance, a plain form with its own taskbar button, freed on close): the purchase of
// goods from rural producers on an invoice the company issues itself, numbered from the
// company's series of the fiscal operation (type "CP", nature "E", not inactive). The screen
// enters new invoices, shows, prints and deletes stored ones; a stored invoice is never changed.
//
// The datasets select the invoice by its four key columns (number, series, supplier, company:
// parameters 0 to 3), the items and instalments through the live header. Items and instalments
// are working rows until "&Gravar", which hands the whole invoice to TServicoNFProd (one
// transaction; a failure keeps everything typed on screen for a new attempt).
class TFormNFProd : public TForm
{
    Q_OBJECT
public:
    explicit TFormNFProd(QWidget *parent = nullptr);
    ~TFormNFProd() override;

    TQuery *QueryNF = nullptr, *QueryNFI = nullptr, *QueryNFPg = nullptr;
    TDataSource *DsNF = nullptr, *DsNFI = nullptr, *DsNFPg = nullptr;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr,
                *tbImprimir = nullptr, *tbBuscar = nullptr, *tbAjuda = nullptr, *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TPageControl *PageControl1 = nullptr, *PageControl2 = nullptr;
    TTabSheet *TabNotas = nullptr, *TabItens = nullptr, *TabImposto = nullptr,
              *TabPagamento = nullptr, *TabRateio = nullptr;
    // Header.
    TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr,
            *DBEdit5 = nullptr, *DBEdit6 = nullptr, *DBEdit7 = nullptr, *DBEdit8 = nullptr;
    TEdit *EditOpNFDes = nullptr, *EditForDes = nullptr;
    TSpeedButton *bbOpNF = nullptr, *bbForn = nullptr;
    TPanel *PanelTf = nullptr;
    TDBRadioGroup *DBRadioGroupTf = nullptr;
    TMemo *Mnfobs = nullptr;
    // The money boxes of "Cálculo do Imposto" by column.
    TDBEdit *EditorValor(const QString &coluna) const;
    // Items.
    TPanel *PanelItens = nullptr;
    TEdit *Edit1 = nullptr, *Edituvessegcod = nullptr, *EditProDes = nullptr, *EditUN = nullptr,
          *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr,
          *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr,
          *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr,
          *Edit15 = nullptr;
    TSpeedButton *bbPro = nullptr, *bbseta = nullptr, *bbCFOP = nullptr;
    TDBGrid *DBGridItens = nullptr;
    // Instalments.
    TEdit *Edit16 = nullptr, *EditTCCod = nullptr, *EditTCDes = nullptr, *EditnfpgV = nullptr,
          *MkVenc = nullptr;
    TSpeedButton *bbTC = nullptr;
    TDBGrid *DBGridCP = nullptr;

    const RegistroOpnf &Operacao() const { return opnf_; }
    // The search mode of the product edit: "Pro.", "Ref." or "C.B.".
    QString ModoBusca() const;

    // Life cycle and keys.
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);

    // Toolbar.
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    // The invoice.
    void DsNFStateChange();
    void QueryNFAfterScroll();
    void AtualizaOperacao();
    void DBEdit1Enter(QObject *sender);
    void DBEdit1Exit(QObject *sender);
    void bbOpNFClick(QObject *sender);
    void DBEdit2Enter(QObject *sender);
    void DBEdit2Exit(QObject *sender);
    void bbFornClick(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    // The lookup statements of the code edits: kind 1 by code, kind 2 the list.
    QString RetornaSQLLookup(QObject *controle, int tipo) const;
    // 'E' when the supplier's state is the company's, else 'I'.
    QString OrigemCFOP() const;

    // Items.
    void Edit1Exit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    bool BuscaProduto();
    void CarregaEmbalagem();
    void VerificaItemExistente();
    void Edit4Exit(QObject *sender);
    void Edit6Exit(QObject *sender);
    void Edit15KeyPress(QObject *sender, QChar &key);
    void DBGridItensDblClick(QObject *sender);
    void IncluiItem();
    bool ValidaItem();
    void GravaItem();
    void LimpaItem();
    // The general product list (restricted to the supplier's products released for purchase
    // unless the supplier is the company itself); true when a row was chosen.
    bool ListaGeralProdutos();
    static QString SQLListaGeralProdutos(int empresa, int fornecedor);
    static QString SQLListaEmbalagens(int empresa, int fornecedor, int produto);

    // Instalments.
    void Edit16Enter(QObject *sender);
    void Edit16Exit(QObject *sender);
    void MkVencKeyPress(QObject *sender, QChar &key);
    void DBGridCPDblClick(QObject *sender);
    void IncluiParcela();
    bool ValidaParcela();
    void GravaParcela();
    void LimpaParcela();

    // Saving: the checks before the post, then the service.
    bool QueryNFBeforePost();
    // The invoice on screen as the service takes it.
    TNotaProdutor NotaDigitada() const;
    // The observation loaded or last written.
    const QString &ObservacaoCarregada() const { return observacao_; }

private:
    void MontaDados();
    void MontaTela();
    void MontaCabecalho(QWidget *p);
    void MontaItens(QWidget *p);
    void MontaPagamento(QWidget *p);
    TField &CampoNF(const char *nome) const;
    bool Inserindo() const;
    bool TemItens() const;
    void Reabre(TQuery *q);
    void AbreNota(const TServicoNFProd::TChave &chave);
    void CarregaObservacao();

    RegistroOpnf opnf_;
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
    QString observacao_;
    QString operacaoEntrada_, fornecedorEntrada_, parcelaEntrada_, produtoEntrada_;
    int modoBusca_ = 0; // 0 "Pro.", 1 "Ref.", 2 "C.B."
    QHash<QString, TDBEdit *> valores_;
    entrada::TEditoresParcela editoresParcela_; // the instalment panel's editors
};

extern QPointer<TFormNFProd> FormNFProd;
