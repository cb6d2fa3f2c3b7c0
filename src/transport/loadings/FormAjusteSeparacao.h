#pragma once

#include "core/forms/FormBase.h"

class QGridLayout;
class QVBoxLayout;
class TQuery;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

// What the screens that adjust a separation's quantities share (the loading's divergences,
// TFormDivCar; an order's divergences, TFormDivPV; the confirmation of an order's separation,
// TFormConfirmSepPV): the toolbar and title, help context 93, the header's read-only edits, the
// lots' group, Esc giving up what was typed and the question when closing while editing.
class TFormAjusteSeparacao : public TFormBase
{
    Q_OBJECT
public:
    ~TFormAjusteSeparacao() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr; // only where a record is chosen by "&Novo"
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbBuscar = nullptr; // only where a record is searched
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    virtual void tbNovoClick(QObject *) {}
    virtual void tbAlterarClick(QObject *sender) = 0;
    virtual void tbGravarClick(QObject *sender) = 0;
    virtual void tbBuscarClick(QObject *) {}
    void tbSairClick(QObject *sender);
    bool Editando() const { return editando_; }

protected:
    TFormAjusteSeparacao(QWidget *parent, const QString &nome, const QString &titulo, int largura,
                         int altura);

    // The toolbar ("&Novo" and "&Buscar" when asked, "&Alterar", "&Gravar", help, "&Sair") and
    // the title panel.
    void MontaBarraAjuste(bool novo, bool buscar, const QString &titulo);
    // The client's column (4 pixels of margin) with the header's grid `cabecalho` first.
    QVBoxLayout *ColunaAjuste(QGridLayout *&cabecalho);
    // The order's header (QueryPV: "pv" by code and company) and its source, not editable.
    void CriaConsultaPedido(TQuery *&pedido, TDataSource *&fonte);
    // A read-only header edit `nome` with its caption "Label" + the name after "Edit".
    TEdit *EditCabecalho(QGridLayout *grade, const QString &nome, const QString &rotulo, int linha,
                         int coluna, int extensao = 1);
    // "Lotes" (GroupLotes) with the current line's lots (DBGridLotes), hidden.
    TGroupBox *CriaGrupoLotes(TDataSource *lotes, TDBGrid *&grade);

    // Typing the quantities.
    virtual bool EmEdicao() const { return editando_; }
    // Esc while typing, answered Sim: the typed changes dropped, the record shown again.
    virtual void Desistir() = 0;
    // The save after the question; true when written.
    virtual bool Gravar() = 0;
    // Closing while typing, answered Não: the typed changes dropped.
    virtual void DescartaAjuste() = 0;

    bool editando_ = false;

private:
    void FormCloseQuery(QObject *sender, bool &podeFechar);
};
