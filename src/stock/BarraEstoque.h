#pragma once

#include <QString>

class TDataSet;
class TFormBase;
class TPanel;
class TToolBar;
class TToolButton;

// The top of the stock screens that load a list, save it and print: the toolbar ("&Nova",
// "&Gravar", "&Imprimir", help opening `contextoAjuda`, "&Sair") and the title panel below it,
// which the screen puts at its top in that order (AdicionaBarraTopo).
struct TBarraEstoque
{
    TToolBar *Barra = nullptr;
    TToolButton *Novo = nullptr;
    TToolButton *Gravar = nullptr;
    TToolButton *Imprimir = nullptr;
    TToolButton *Sair = nullptr;
    TPanel *Titulo = nullptr;
};

TBarraEstoque MontaBarraEstoque(TFormBase *tela, const QString &banner, const QString &dicaNovo,
                                const QString &dicaGravar, const QString &dicaImprimir,
                                int contextoAjuda);

// A row being edited or inserted in the list is stored first (its checks run); false when a
// check refused it (the edit stays open).
bool GravaEdicaoPendente(TDataSet &lista);

// "&Gravar" of these screens: the pending row stored, then "Tem certeza que deseja gravar este
// lançamento?" answered Yes.
bool ConfirmaGravacaoEstoque(TDataSet &lista);
