#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TColumn;
class TDataSource;
class TDBGrid;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Atualizar Custo Real": the current company's products with their real cost (estcre), edited
// in the grid and saved at once. "Selecio&nar" lists them once per opening; "&Alterar" makes
// the cost column editable; "&Gravar" writes every edit in one transaction, each into the listed
// company's stock row only and only while the row still holds the cost that was listed (another
// workstation's change is refused with the data layer's message). A failed save is rolled back,
// shown, and leaves the screen altering with the edits. Esc while altering asks to give up;
// closing while altering asks to save. Opened by the form key "formatucreal"; one instance
// (FormAtuCReal).
class TFormAtuCReal : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuCReal(QWidget *parent = nullptr);
    ~TFormAtuCReal() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBGrid *DBGrid1;
    TQuery *QueryPrec;
    TUpdateSQL *UsPrec;
    TDataSource *DsPrec;

    bool Alterando() const { return alterando_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbSelecionarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    // True when the edits were written (or there were none).
    bool tbGravarClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);

private:
    // The grid's two looks: consulting (whole rows, read-only, the cost on the information
    // colour) and altering (cells, only the cost editable, white).
    void ModoGrid(bool alterando);
    void FormCloseQuery(QObject *sender, bool &podeFechar);

    bool alterando_ = false;
};

extern QPointer<TFormAtuCReal> FormAtuCReal;
