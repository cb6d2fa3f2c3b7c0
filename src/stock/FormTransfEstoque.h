#pragma once

#include "core/forms/FormBase.h"
#include "core/printing/RelatorioJasper.h"
#include "core/rules/OperacaoFiscal.h"

#include <QPointer>
#include <QString>

class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
class TBitBtn;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Transferência entre Filiais" (form key "formtransestoque"): a transfer invoice from one
// company of the group (the origin, which owns the stock) to another (the destination), under an
// operation registered for the pair, with its items valued at the origin's real cost and taxed
// at once (TributosTransferencia). Nothing is written before the save. The "Consulta" tab totals
// the transfers between two companies over a period and prints them.
class TFormTransfEstoque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfEstoque(QWidget *parent = nullptr);
    ~TFormTransfEstoque() override;

    static inline const QString Banner =
        QStringLiteral("TRANSFERENCIA DE MERCADORIA [v24.06.28.01]");
    static inline const QString MensagemFilialComItem =
        QStringLiteral("A Filial não pode ser alterada quando se tem item lançado!");
    static inline const QString MensagemOperacaoComItem =
        QStringLiteral("A Operação não pode ser alterada quando se tem item lançado.");
    static inline const QString MensagemQtdeFracionada = QStringLiteral(
        "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão é "
        "permitido inserir valores fracionados!\r\nSe você deseja trabalhar com quantidades "
        "fracionadas vá em: \r\nParâmetros -> Parâmetros, na aba Pedidos de venda e marque a "
        "opção \"usar quantidade fracionada.\" ");

    // The consultation: quantities leaving and entering per product between two companies
    // (:0 origin, :1 destination) over a period of issue dates (:2, :3).
    static const QString SQLConsultaTransf;

    // Datasets (cached; written by the save).
    TQuery *QueryNF = nullptr;
    TUpdateSQL *UpdateNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFE = nullptr;
    TUpdateSQL *UpdateNFE = nullptr;
    TQuery *QueryNFI = nullptr;
    TUpdateSQL *UpdateNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TQuery *QueryNFILote = nullptr;
    TUpdateSQL *UpdateNFILote = nullptr;
    TQuery *QueryTransf = nullptr;
    TDataSource *DsTransf = nullptr;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabTransferencia = nullptr;
    TTabSheet *TabConsulta = nullptr;

    // Header.
    TDBEdit *DBEditEmpOrig = nullptr;
    TSpeedButton *bbEmpOrig = nullptr;
    TEdit *EditEmpOrigDes = nullptr;
    TEdit *EditEmpOrigFan = nullptr;
    TDBEdit *DBEditEmpDest = nullptr;
    TSpeedButton *bbEmpDest = nullptr;
    TEdit *EditEmpDestDes = nullptr;
    TEdit *EditEmpDestFan = nullptr;
    TDBEdit *DBEditOpnf = nullptr;
    TSpeedButton *bbOpnf = nullptr;
    TEdit *EditOpnfDes = nullptr;
    TDBEdit *DBEditTransp = nullptr;
    TSpeedButton *bbTransp = nullptr;
    TEdit *EditTranspDes = nullptr;
    TDBEdit *DBEditVei = nullptr;
    TSpeedButton *bbVei = nullptr;
    TEdit *EditVeiDes = nullptr;
    TDBRadioGroup *DBRGTipoFrete = nullptr;
    TComboBox *cbModelo = nullptr;
    TDBMemo *DBMemoObs = nullptr;

    // Item entry.
    TPanel *PanelItem = nullptr;
    TEdit *EditProCod = nullptr;
    TSpeedButton *bbPro = nullptr;
    TSpeedButton *bbseta = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditUVECod = nullptr;
    TEdit *EditUVEDes = nullptr;
    TEdit *EditUn = nullptr;
    TEdit *EditMult = nullptr;
    TEdit *EditQtdeDisp = nullptr;
    TEdit *EditValor = nullptr;
    TEdit *EditQtde = nullptr;
    TDBGrid *DBGridItens = nullptr;

    // Consultation.
    TEdit *EditConsOrig = nullptr;
    TSpeedButton *bbConsOrig = nullptr;
    TEdit *EditConsOrigDes = nullptr;
    TEdit *EditConsDest = nullptr;
    TSpeedButton *bbConsDest = nullptr;
    TEdit *EditConsDestDes = nullptr;
    TDateTimePicker *dtDe = nullptr;
    TDateTimePicker *dtAte = nullptr;
    TBitBtn *bbSelAb = nullptr;
    TBitBtn *bbImprExtPro = nullptr;
    TDBGrid *DBGridTransf = nullptr;
    TStatusBar *StatusBarConsulta = nullptr;

    // The operation being used, the items' count and total, the fraction flag and the rights.
    RegistroOpnf Opnf;
    int QtdeItens = 0;
    double ValorTotal = 0;
    bool UsaQtdeFracionada = false;
    bool PodeIncluir = true;
    bool PodeAlterar = true;
    bool PodeExcluir = true;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void EmpresaExit(QObject *sender);
    void bbEmpresaClick(QObject *sender);
    void DBEditOpnfExit(QObject *sender);
    void bbOpnfClick(QObject *sender);
    void EditProCodEnter(QObject *sender);
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void DBGridItensDblClick(QObject *sender);
    void bbSelAbClick(QObject *sender);
    void bbImprExtProClick(QObject *sender);

    // The lookups' statements (kind 1 a code's descriptions, kind 2 the listing).
    void SQLLookupTransf(QObject *sender, int tipo, QString &sql) const;

    // The item of the entry fields checked and written into the items (Enter in the quantity);
    // true when it was added. A refusal is shown as a warning and adds nothing.
    bool AdicionaItem();
    // The product of the code field resolved by the button's mode ("Pro.", "Ref.", "C.B."), the
    // existing-item question, then the packaging's data in the origin; false when no product
    // and packaging were set.
    bool ResolveProduto();
    // The save (tbGravar): the header checks with their warnings and questions, then the exit
    // and entry invoices written (GravaTransferencia); true when saved. Errors of the save raise.
    bool Grava();
    // The consultation's statement run for the two companies and dates; false when a check
    // refused (shown).
    bool SelecionaConsulta();
    // A company or the operation chosen (the header's field holds the new code): refused while
    // items exist (the field goes back), otherwise the operation is cleared or loaded.
    void EscolheuEmpresa(TDBEdit *edit);
    void EscolheuOperacao();
    // The consultation's report with its parameters (the dates, origin, destination, user).
    TRelatorioVisualizador RelatorioConsulta() const;

private:
    bool Editando() const;
    int CampoNF(const char *campo) const;
    void ReabreDetalhes();
    void AtualizaTela();
    void AtualizaStatus();
    void LimpaEntrada();
    void CarregaEmbalagemOrigem();
    void CarregaNomes();
    QString DescricaoOperacao(int operacao) const;
    bool ConfereEmpresasConsulta();
    void GravaItem(double quantidade, double multiplicador, double valor);
    int origemAtual_ = 0;
    int destinoAtual_ = 0;
    int operacaoAtual_ = 0;
    QString codigoEntrada_;
    QString descricaoEntrada_;
};

extern QPointer<TFormTransfEstoque> FormTransfEstoque;
