#pragma once

#include "core/forms/FormBase.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"

#include <QPointer>

class TColumn;
class TDataSource;
class TGroupBox;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Caixa Balcão" (keys "formcaixabalcaotef" and "finreccaixabalcaotef", one instance
// FormCaixaBalcaoTEF, maximised): the counter receipt's list of the company's counter orders
// waiting for payment. A double click opens the receipt (TFormCaixaBalcaoRecebTEF) modally for
// the order, which bills it and takes its payments. The list itself writes nothing: an
// operation chosen in its one editable column only colours the row, and is lost at the next
// selection.
class TFormCaixaBalcaoTEF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcaoTEF(QWidget *parent = nullptr);
    ~TFormCaixaBalcaoTEF() override;

    // The operation column of the grid (opnfcod), described by the next one (opnfdes).
    static constexpr int ColunaOperacao = 9;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupPedidos; // "Acerto pendente"
    TQuery *QueryPV;
    TDataSource *DsPV;
    TDBGrid *DBGridB;

    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    void SelecionarPedidos();
    // The receipt, modal, for the current order; released however it ends.
    void DBGridBDblClick(QObject *sender);
    void DBGridBDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    TColor CorPedido() const;

    // The operation column: the code registered on entry, looked up on leaving when it
    // changed, listed with a space; the operation's data then kept in the row.
    void DBGridBColEnter(QObject *sender);
    void DBGridBColExit(QObject *sender);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    // Kind 1 the lookup by code, kind 2 the listing.
    QString RetornaSQLGrade(int tipo) const;
    void AtualizarDadosOperacao();

private:
    void MontaTela();
    void CriaDados();
};

extern QPointer<TFormCaixaBalcaoTEF> FormCaixaBalcaoTEF;
