#pragma once

#include "core/forms/FormCRUDDataSet.h"

class TToolBar;
class TToolButton;

// A dataset CRUD screen with the standard toolbar ToolBar1 at the top: tbNovo, tbAlterar,
// tbGravar, tbExcluir | tbBuscar | tbImprimir | tbListagem | tbCopiar | tbAjuda | tbSair.
// tbAjuda (help context 63) and tbSair (close) are wired here; the screen wires the others.
// The state machine enables tbNovo … tbSair; tbListagem, tbCopiar and tbAjuda are left as the
// screen sets them.
class TFormCRUD : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormCRUD(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbImprimir;
    TToolButton *tbListagem;
    TToolButton *tbCopiar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
};
