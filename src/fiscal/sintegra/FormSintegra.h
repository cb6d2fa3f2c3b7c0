#pragma once

#include "core/forms/FormBase.h"

#include <QDateTime>
#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Sintegra": the Sintegra file of the current company for a month (or, where the company's
// conf row says 'S' in confsintegraparcial, for a free period), written by TGeradorSintegra. One
// instance (FormSintegra), opened by the form key "formsintegra".
//
// Two states (HabilitaGeracao): not ready on opening, ready after "&Novo" (Gerar enabled, the
// options Novo depends on locked); "&Gerar", or Esc answered Yes, goes back. With "Enviar
// Inventário" checked Novo reads the stock closing of the inventory date into the grid of the
// second tab, where quantities and unit values may be adjusted in the dataset's cache (never
// written to the database) before record 74 declares them.
//
// The options live in the company's conf row: read at creation, written after a run that
// delivered its file (direction and inventory options are not kept).
class TFormSintegra : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormSintegra(QWidget *parent = nullptr);
    ~TFormSintegra() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGerar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabInventario;
    TGroupBox *GroupBoxSintegra;
    TLabel *LabelMes, *LabelAno, *LabelInicio, *LabelFim;
    TComboBox *ComboMes;
    TEdit *EditAno;
    QWidget *UpDownAno; // its two arrows step the year between 1900 and 9999
    TSpeedButton *bbAnoMais, *bbAnoMenos;
    TDateTimePicker *DtInicio, *DtFim;
    TEdit *EditEspecie;
    TComboBox *ComboDirecao;
    TCheckBox *CheckEnviarInventario;
    TDateTimePicker *DtInventario;
    TComboBox *ComboFinalidade;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev;
    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TComboBox *ComboConvenio, *ComboNatureza;
    TGroupBox *GroupBoxInventario;
    TDBGrid *DBGridInventario;
    TLabel *LabelQtdeProdutos,
        *LabelValorTotal; // the values beside "Qtde. Produtos:" and "Valor Total:"

    // The inventory rows of the closing Novo found (cached updates only, no insert nor delete).
    TQuery *QueryInventario;
    TDataSource *DsInventario;

    void FormCreate(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbGerarClick(QObject *sender);
    void bbLocalClick(QObject *sender);
    void HabilitaGeracao(bool pronto);
    // The checks and the run; true when the file was written.
    bool Gera();
    // The options into the company's conf row.
    void GravaConfiguracoes();

    // Free-period mode (conf.confsintegraparcial 'S'), decided at creation.
    bool PeriodoLivre() const { return periodoLivre_; }
    // The closing the last Novo found (0: none, or the inventory not sent).
    int FechamentoInventario() const { return fechamento_; }

private:
    void MontaTela();
    void MontaInventario();
    void PassoAno(int passo);
    // The period of the file as Gerar takes it; false (after its warning) when the month's year
    // is no year.
    bool Periodo(QDateTime &inicio, QDateTime &fim) const;

    bool periodoLivre_ = false;
    int fechamento_ = 0;
    double valorAntesEdicao_ = 0;
};

extern QPointer<TFormSintegra> FormSintegra;
