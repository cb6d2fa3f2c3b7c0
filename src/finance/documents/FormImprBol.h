#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFiltroSelecao;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Imprimir Boletos" (form key "formimprbol"): the slips of a selection, mostly those of one
// loading: the open slip instalments of the company's invoices, or (Efetivada "Sim") the
// documents those invoices became, every row marked. "&Imprimir" prints the marked slips bank by
// bank with the text layouts (ImprimeBoletosBancos) on the chosen printer or into "Boleto.txt";
// "&Listagem" prints the selection ("ListBol.RAV"). Nothing is written to the database. A plain
// form that keeps the base form's window behaviour itself.
class TFormImprBol : public TForm
{
    Q_OBJECT
public:
    explicit TFormImprBol(QWidget *parent = nullptr);
    ~TFormImprBol() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbImprimir, *tbListagem, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltros;
    TEdit *EditCar;
    TSpeedButton *bbCar;
    // The loading's "Data do Carregamento", "Valor", "Status" and "Qtde. Pedidos" (read-only).
    TEdit *EditCarData, *EditCarValor, *EditCarSta, *EditCarQtde;
    TRadioGroup *RGEfet;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *CBDataAb; // "D.Lanc" / "D.Venc"
    TEdit *EditNf;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditCli, *EditCliDes;
    TSpeedButton *bbCli;
    TEdit *EditValor;
    TQuery *QTC;  // the banks of the selection (tcban, tcdes)
    TQuery *QBol; // the slips, mark "chk"
    TDataSource *DsBol;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeBol;
    TStatusBar *StatusBar1;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);

    // The look-up statements of the code edits and list buttons.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    void SelecionaDocumentos();
    // The typed loading's status (0 when empty): false, with its warning, for an excluded or an
    // expedited loading; otherwise whether a selection was made.
    bool VerificaCarregamento();

private:
    void MontaTela();
    void AplicaFiltros(TFiltroSelecao &filtro, bool efetivada) const;
    bool CodigoFocadoExiste();
};

extern QPointer<TFormImprBol> FormImprBol;
