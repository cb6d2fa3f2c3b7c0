#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/complement/ComplementoICMS.h"
#include "invoicing/returns/FormLNF.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QTableWidget;
class TDataSource;
class TEdit;
class TFisNFe;
class TLabel;
class TMemo;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWizardPageControl;

// "Lançamento de Complemento de ICMS": the invoices a complement may refer to, on the launch
// dialog of the returns with the complement's own conditions (operation status, own issue,
// direction; never adjustments or complements, newest entries first).
class TFormComplICMSListaNF : public TFormLNF
{
    Q_OBJECT
public:
    explicit TFormComplICMSListaNF(QWidget *parent = nullptr);

    int Direcao = ComplSaida; // another value: no nature filter
    bool SomentePropria = false;
    QString StatusOperacao; // the chosen operation's opnfsta (bound)

protected:
    QStringList CondicoesModo() const override;
    QString OrdemNotas() const override;
};

// "Complemento de Nota Fiscal" (form key "formcomplicms"): a complementary invoice of ICMS,
// ICMS-ST and DIFAL on a stored invoice. The first page chooses the direction; on the second the
// clerk picks the operation and the base invoice, whose items are copied with quantity and value
// 0, types bases and rates (a changed rate recomputes its tax value) and saves the edited items
// as one invoice. An entry complement can be read from the supplier's NF-e XML file. A stored
// complement is found with Buscar and only looked at.
class TFormComplICMS : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormComplICMS(QWidget *parent = nullptr);
    ~TFormComplICMS() override;

    TPageControl *PageControl1;
    TTabSheet *TSTipoNota, *TSNotaFiscal;
    TSpeedButton *bbSaida, *bbEntrada;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbBuscar, *tbImportarXML, *tbSair;
    TEdit *DBEdit1, *EditOpNFDes;
    TSpeedButton *bbOpNF, *bbLnf;
    TEdit *DBEdit22, *DBEdit23;
    TLabel *LabelPar;
    TEdit *DBEditParCod, *EditParDes, *EditParFan;
    TEdit *DBEditNFComplNum, *DBEditNFComplSerie;
    TMemo *Mnfobs;
    QTableWidget *DBGridNFEntr;
    // A stored complement found by the search.
    TQuery *QueryNF;
    TDataSource *DsNF;
    TFisNFe *FisNFe1;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // 0 entrada, 1 saída: captions, the party's label, number and series editable for entrada.
    void DefineTipoNota(int direcao);
    int TipoNota() const { return dados_.Direcao; }
    bool Inserindo() const { return inserindo_; }
    const TDadosComplICMS &Dados() const { return dados_; }
    const std::vector<TItemComplICMS> &Itens() const { return itens_; }

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImportarXMLClick(QObject *sender);
    void bbOpNFClick(QObject *sender);
    void bbLnfClick(QObject *sender);
    // The picker; true when a base invoice was chosen and its party and items loaded.
    bool SelecionaNotaBase();

private:
    void MontaTela();
    void AtualizaEstado();
    void MostraItens();
    void MostraItem(int linha);
    void DBGridNFEntrCellChanged(int linha, int coluna);
    void DBEdit1Exit(QObject *sender);
    // The operation's code typed or chosen; an operation cannot change once items were copied.
    bool AceitaOperacao();
    void CarregaParceiroNotaBase();
    void MostraCabecalho();
    void AbreComplementoGravado();

    TDadosComplICMS dados_;
    std::vector<TItemComplICMS> itens_, copias_;
    std::unique_ptr<TWizardPageControl> wizard_;
    bool inserindo_ = false;
    bool mostrando_ = false;
    int emissaoOperacao_ = 0; // 0 own issue, 1 the other party's
    QString statusOperacao_;
    QString arquivoXML_;
    QString baseNumero_, baseSerie_;
};

extern QPointer<TFormComplICMS> FormComplICMS;
