#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QHash>
#include <QList>
#include <QPointer>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TMaskEdit;
class TComboBox;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;
class TButton;
struct TConhecimentoFrete;

// "Conhecimento de Frete": the carriers' freight bills (cfrete) of entry (Saida false) or exit,
// with their invoices (QueryNF, a working copy until the store) and instalments (QCFpg, in
// cache until the store). The store checks the bill (TServicoCFrete::Verificar) and posts it
// through TServicoCFrete in one transaction; "Excluir" is refused once the bill's payable has a
// settled document. Reached by the classic items "fincfrete_ent" and "fincfrete_sai"; one
// instance (FrmCFrete), which keeps its kind while open.
class TFrmCFrete : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFrmCFrete(QWidget *parent = nullptr);
    ~TFrmCFrete() override;

    bool Saida = false;
    TPageControl *PageControl1() const { return paginas_; }

    TQuery *QCFrete;
    TUpdateSQL *UsCFrete = nullptr;
    TDataSource *DsCFrete;
    TQuery *QCFpg;
    TDataSource *DsCFpg;
    TQuery *QueryNF;
    TDataSource *DsNF;

    TTabSheet *TabCadastro;
    TTabSheet *TabTributacao;
    TTabSheet *TabComposicao;
    TTabSheet *TabNotas;
    TTabSheet *TabFinanceiro;
    TComboBox *ComboModelo;
    TDBEdit *EditConhecimento;
    TDBEdit *EditSerie;
    TDBEdit *EditSubSerie;
    TDBEdit *EditChave;
    TDBEdit *EditOpnfCod;
    TDBEdit *EditFornecedor;
    TDBEdit *EditValorTotal;
    TDBEdit *EditBcPis;
    TDBEdit *EditAliqPis;
    TDBRadioGroup *RadioFrete;
    TSpeedButton *bbFornecedor;
    TSpeedButton *bbTipoCobranca;
    TSpeedButton *bbNota;

    // Invoice panel.
    TPanel *PanelNota;
    TEdit *EditNFNum;
    TEdit *EditNFSerie;
    TEdit *EditNFParceiro;
    TEdit *EditNFParceiroDes;
    TButton *btnIncluir;
    TDBGrid *DBGridNF;
    // Instalment panel.
    TEdit *EditParcela;
    TEdit *EditTipoCobranca;
    TEdit *EditTipoCobrancaDes;
    TEdit *EditValor;
    TMaskEdit *EditVencimento;
    TDBGrid *DBGridParcelas;

    void FormShow(QObject *sender) override;
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void QCFreteNewRecord(TDataSet &dataSet);
    void QCFreteAfterScroll(TDataSet &dataSet);
    void DsCFreteStateChange(QObject *sender);
    void RetornaSQL(QObject *sender, int tipo, QString &sql);
    void CarregarAliquotaCST();
    void AtualizarEdicao();
    bool FinanceiroEmAberto();
    void IncluirNota();
    void VerificarNotaExistente();
    void LimpaPainelNota();
    void IncluirParcela();
    // Leaving the instalment number: a number already listed asks to alter or remove it.
    void EditParcelaExit();
    bool ValidarParcela();
    void GravarParcela();
    // Entering a data edit: the COFINS value on its own edit, the ICMS value on its own, the PIS
    // value on any other; rounded to cents (still editable).
    void CalculaTributos(QObject *editado);

    // The bill being edited as the service takes it.
    TConhecimentoFrete ConhecimentoEditado();

    // Enter in the due-date edit adds the instalment rather than moving to the next control.
    void FormKeyPress(QObject *sender, QChar &key) override;

private:
    QString parcelaEntrada_;
    // The chosen PIS/COFINS CST fixes the PIS rate (not editable).
    bool aliquotaPisFixa_ = false;
    // The description edits of each lookup code edit, in the order of its kind-1 columns.
    QHash<QWidget *, QList<QWidget *>> descricoes_;
};

extern QPointer<TFrmCFrete> FrmCFrete;

// Opens the screen (or brings the open one to front with its kind).
void MostraFrmCFrete(bool saida);
