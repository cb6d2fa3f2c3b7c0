#pragma once

#include "core/forms/FormBase.h"
#include "transport/volumes/ServicoVolumesNota.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TMemo;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Manutenção de Volumes" of an invoice (form key "formmanvol"): the company's own outgoing
// invoice with its volumes, weights and kind of volume, altered while its NF-e is not authorised,
// and its volume labels printed in one of three modes (TServicoVolumesNota).
class TFormManVol : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManVol(QWidget *parent = nullptr);
    ~TFormManVol() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbImprimir, *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditNota, *EditCliCod, *EditCliDes, *EditSerie, *EditEmissao, *EditSaida, *EditValor;
    TComboBox *ComboModo;
    TCheckBox *CheckPrimeira;
    TEdit *EditVolumes, *EditPesoBruto, *EditPesoLiq, *EditEspecie;
    TEdit *EditLayout, *EditLayoutDes;
    TSpeedButton *BtnLayout, *BtnNovoLayout;
    TQuery *QNF;
    TQuery *QNFI;
    TDataSource *DsNF;
    TDataSource *DsNFI;
    TDBGrid *DBGrid1;
    TMemo *Memo1;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbAlterarClick(QObject *sender);
    void tbgravarClick(QObject *sender);
    void tbbuscarClick(QObject *sender);
    void tbimprimirClick(QObject *sender);
    void tbsairClick(QObject *sender);
    void BtnLayoutClick(QObject *sender);
    void BtnNovoLayoutClick(QObject *sender);

    // The invoice with its items (what the search's choice does).
    void AbreNota(int nfcod);
    bool Editando() const { return editando_; }
    // The print mode of the list: 'G', 'C' or 'Z'.
    QChar Modo() const;
    // True when saved.
    bool Gravar();

private:
    void QNFAfterScroll(TDataSet &d);
    void DefinirModo(bool editando);

    bool editando_ = false;
    TVolumesNota nota_;
};

extern QPointer<TFormManVol> FormManVol;
