#pragma once

#include "core/forms/FormBase.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TCheckBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// The data of the entry-update screen: the listing of entries (a mark column edited in memory,
// never written back) and the items of the current entry with their per-unit values and price
// suggestion.
class TDMAtuEntr : public QObject
{
public:
    explicit TDMAtuEntr(QObject *parent);
    TQuery *QueryFornNF = nullptr, *QNFI = nullptr;
    TUpdateSQL *UpdateFornNF = nullptr;
    TDataSource *DsFornNF = nullptr, *DsNFI = nullptr;
    // QNFI again with the current entry's items (nothing while the listing is empty); not again
    // for the entry whose items it holds since the listing was opened.
    void QueryFornNFAfterScroll();

private:
    int nfcodItens_ = 0; // the entry QNFI holds; 0 once the listing is opened again
};

// "Atualização de Entradas" (form key "formatuentr", classic item "coatuentr"): lists the
// company's saved entries pending ("NA") or updated ("SA"), shows the current entry's items,
// releases the marked pending ones into stock and costs through TServicoAtualizacaoEntrada and
// prints their price suggestion or ST survey.
class TFormAtuEntr : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuEntr(QWidget *parent = nullptr);
    ~TFormAtuEntr() override;

    TDMAtuEntr *DM = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr, *tbLiberar = nullptr, *tbSugestao = nullptr,
                *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TEdit *EditForCod = nullptr, *EditForDes = nullptr;
    TSpeedButton *bbFor = nullptr;
    TDateTimePicker *Dti = nullptr, *Dtf = nullptr;
    TCheckBox *cbQualquerdata = nullptr, *cbAtualizarCustos = nullptr, *chkLevantamentoST = nullptr;
    TRadioGroup *rgSituacao = nullptr;
    TDBGrid *DBGridFornNF = nullptr, *DBGridItens = nullptr;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void tbLiberarClick(QObject *sender);
    void tbSugestaoClick(QObject *sender);

    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
    void MontaSQLSelecao();
    void FinalizaListagem();
    void HabilitaBotoes(bool ocupado);
    void LimpaTela();
    // The font colour of an entry row and of an item row as the grids draw them.
    TColor CorNota() const;
    TColor CorItem() const;

private:
    void MontaTela();
    TGridCustomizado *grade_ = nullptr;
};

extern QPointer<TFormAtuEntr> FormAtuEntr;
