#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;

// "Restrição de Produtos": the current company's sale restrictions (restrvenda), a quantity of
// one product's packaging within a number of days, edited as a list in memory and written in
// one transaction. "&Alterar" enters editing; a product comes by code (its main packaging) or
// from the list (any packaging); Enter in "Dias" adds or changes its line; "&Gravar" replaces
// the company's list (client-specific rows keep their client). Opened by the form key
// "formrestrvenda"; one instance (FormRestrVenda).
class TFormRestrVenda : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormRestrVenda(QWidget *parent = nullptr);
    ~TFormRestrVenda() override;

    TQuery *QRestrVenda;
    TDataSource *DsRestrVenda;
    TDBGrid *DBGrid1;
    TGroupBox *gbPro;
    TEdit *EditProcod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditUVEDes;
    TEdit *EditUn;
    TEdit *EditMult;
    TEdit *EditUVECod; // hidden: the packaging code
    TEdit *EditQtde;
    TEdit *EditDias;

    bool Editando() const { return editando_; }
    // Browsing (false): "&Alterar" and "&Sair" on, "&Gravar" off, grid and product entry off;
    // editing (true): the reverse.
    void DefineModo(bool editando);
    // Enter in "Dias": checks the entry and adds or changes its line.
    void IncluiRestr();
    bool ValidaRestr();
    void GravaRestr();
    void PreencheRestr();
    // The product and packaging typed already in the list: asks what to do with its line.
    void CopiaRestr();
    void LimpaEntrada();

    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);

private:
    void CarregaLista();
    bool editando_ = false;
};

extern QPointer<TFormRestrVenda> FormRestrVenda;
