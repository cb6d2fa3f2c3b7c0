#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <memory>

class TDataSource;
class TDBEdit;
class TGrupoDadosFaturamento;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Faturar Carregamento" (form key "formfat", classic item "venfatfat"): one loading of the
// company ("&Novo" finds it: not removed nor billed, released by the blind check when the
// company uses it) billed whole through TServicoFaturamentoPedidos ("&Faturar"): validation
// messages on any of its orders bill nothing; billed, the NF-e sender is started unless it
// runs. "&Impr.Rom" prints the loading's delivery manifest. Idle and billing modes. While open,
// the sales data module does not look up its invoice items' product descriptions.
class TFormFat : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFat(QWidget *parent = nullptr);
    ~TFormFat() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbFaturar;
    TToolButton *tbImprRomaneio;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetCarregamento;
    TTabSheet *TabSheetProcessamento;
    std::unique_ptr<TGrupoDadosFaturamento> Dados;
    TMemo *MemoMensagem;
    TQuery *QueryCar;
    TDataSource *DsCar;

    bool Faturando() const { return faturando_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbFaturarClick(QObject *sender);
    void tbImprRomaneioClick(QObject *sender);
    // Opens the loading (company of the session) and enters billing mode.
    void AbreCarregamento(int carcod);

private:
    void ModoFaturamento(bool faturando);
    void QueryCarAfterScroll();
    void FormCloseQuery(QObject *sender, bool &podeFechar);

    bool faturando_ = false;
};

extern QPointer<TFormFat> FormFat;
