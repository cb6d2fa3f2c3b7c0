#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "core/rules/OperacaoFiscal.h"

#include <QList>
#include <QPointer>

class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TDMCTe;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPainelGRID;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolButton;

// "Conhecimento de Transporte" (form key "formcte"): the company's own CT-e for the freight of
// its outgoing invoices, over a TDMCTe the screen owns. Client, operation (and from it the tax
// group, NotasCTe's TributacaoCTe), dates, insurance, service value and ICMS; the invoices it
// carries, picked in TFormCTeIncluirNF (their values summed into `ctevlmerc`); the instalments
// from a payment plan or typed one by one when the operation generates titles. Saved by
// GravaCTe in one transaction. Only a CT-e in "AA" without authorisation protocol is altered;
// "CT-e" opens the tax-authority dialog of the saved CT-e (AbreDialogoCTe).
class TFormCTe : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCTe(QWidget *parent = nullptr);
    ~TFormCTe() override;

    static QString Banner();

    TDataSource *ObtemDataSource() override;
    TDMCTe *DM() const { return dm_; }
    const RegistroOpnf &Operacao() const { return opnf_; }

    TToolButton *tbCTe = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabCadastro = nullptr, *TabPagamento = nullptr, *TabInfo = nullptr;
    // "Cadastro".
    TDBEdit *DBEditNum = nullptr, *DBEditSerie = nullptr, *DBEditEmi = nullptr,
            *DBEditDtSai = nullptr, *DBEditSta = nullptr;
    TDateTimePicker *DTPHoraSaida = nullptr;
    TDBEdit *DBEditOpnf = nullptr, *DBEditCli = nullptr, *DBEditSeg = nullptr;
    TSpeedButton *bbOpnf = nullptr, *bbCli = nullptr, *bbSeg = nullptr;
    TEdit *EditOpnfDes = nullptr, *EditOpnfSta = nullptr, *EditCliDes = nullptr,
          *EditSegDes = nullptr;
    TMemo *MemoObs = nullptr;
    TComboBox *cbRespSeguro = nullptr;
    TGroupBox *GroupNotas = nullptr;
    TDBGrid *DBGridNF = nullptr;
    TSpeedButton *bbIncluirNotas = nullptr;
    TQuery *QueryNF = nullptr;
    TDataSource *DsNF = nullptr;
    TDBEdit *DBEditVl = nullptr, *DBEditBC = nullptr, *DBEditPercRed = nullptr,
            *DBEditAliq = nullptr, *DBEditVlICMS = nullptr, *DBEditCST = nullptr,
            *DBEditCFOP = nullptr, *DBEditVlMerc = nullptr;
    // "Condições de Pagamento".
    TDBGrid *DBGridParcelas = nullptr;
    TGroupBox *GroupAutomatico = nullptr, *GroupManual = nullptr;
    TLabel *LabelOu = nullptr;
    TDBEdit *DBEditPlpg = nullptr, *DBEditTc = nullptr;
    TSpeedButton *bbPlpg = nullptr, *bbTc = nullptr, *bbParcTc = nullptr;
    TEdit *EditPlpgDes = nullptr, *EditTcDes = nullptr;
    TEdit *EditParc = nullptr, *EditParcTc = nullptr, *EditParcTcDes = nullptr,
          *EditParcVl = nullptr;
    TMaskEdit *EditParcVenc = nullptr;
    TPainelGRID *PainelParcelas = nullptr;

    void FormKeyPress(QObject *sender, QChar &key) override;
    void AtualizaBotoes(TEstadoTela estado) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbCTeClick(QObject *sender);
    void bbOpnfClick(QObject *sender);
    // A client chosen (button or typed code) with an operation takes the operation's group for
    // the new client's state.
    void bbCliClick(QObject *sender);
    void bbPlpgClick(QObject *sender);
    void bbIncluirNotasClick(QObject *sender);
    void DBGridNFDblClick(QObject *sender);
    void DBGridParcelasDblClick(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro();

    // The lookups' statements: kind 1 the description by code, kind 2 the listing.
    void SQLLookupCTe(QObject *controle, int tipo, QString &sql) const;

    // The operation's tax group on the row; a refusal is shown and clears the operation.
    void AplicarTributacao();
    void CalcularICMS();
    // The plan's instalments while the CT-e has none and its value is above 0.
    void GerarParcelasPlano();
    // The save after its question; true when committed. Failures go on to the caller.
    bool Gravar();

private:
    bool EditandoCTe() const;
    bool CTeAlteravel() const;
    void AtualizaEstado();
    void MostraPagamento();
    void AbreNotas(int ctecod);
    QList<int> NotasListadas() const;
    void SomaMercadorias(double valor);

    TDMCTe *dm_ = nullptr;
    RegistroOpnf opnf_;
};

extern QPointer<TFormCTe> FormCTe;

// The tax-authority dialog of a saved CT-e.
void AbreDialogoCTe(int ctecod);
