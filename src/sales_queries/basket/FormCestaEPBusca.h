#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TEdit;
class TPanel;

// What the two open production order searches share: the grid's columns, the basket and client
// filters with their lookups, and the statement. The statement lists the open ("AA") basket
// production orders of the session's company with their proposal's data (an order without a
// proposal has those columns empty), newest proposal first, at most 50; `condicaoTexto` is the
// line holding "like :0" (empty: none, then :0 is not in the statement), and every other value
// is a named parameter.
class TFormBuscaOrdemCesta : public TFormBuscaCesta
{
    Q_OBJECT
public:
    explicit TFormBuscaOrdemCesta(QWidget *parent);
    ~TFormBuscaOrdemCesta() override;

    TEdit *EditProCod, *EditProDes, *EditCliCod, *EditCliDes;
    TBitBtn *bbPro, *bbCli, *bbFechar;
    TCheckBox *cbMinhasPropostas;

    // The lookup statements of the basket and client filters: kind 1 by code, kind 2 the list.
    void MontarSQLLookup(QObject *controle, int tipo, QString &sql) const;
    // The chosen order's code (0 when none is current).
    int OrdemEscolhida() const;
    // Shows the search modally and releases it: the chosen order's code, 0 when none was chosen.
    static int Escolhe(TFormBuscaOrdemCesta *busca);

protected:
    // The filters' panel (its grid has room from row 1 on, row 0 for check boxes).
    QGridLayout *GradeFiltros() const { return grade_; }
    // Builds and opens the statement with :0 = padrao, re-targeted on the result column
    // `colunaBusca` when one is given.
    void AbreBuscaOrdens(const QString &condicaoTexto, const QString &padrao,
                         const QString &colunaBusca = QString());

private:
    QGridLayout *grade_;
};

// "Busca Ordem de Produção" of the production entry: "Possui proposta" (ticked at first) keeps
// the orders with a proposal and searches the typed text on the grid's current column (the
// proposal's code at first); unticking it lists also the orders without a proposal, unticks and
// disables "Minhas propostas" and searches the current column likewise (the order's code at
// first). The caller shows it modally and, when Selecionado, reads OrdemEscolhida().
class TFormCestaEPBusca : public TFormBuscaOrdemCesta
{
    Q_OBJECT
public:
    explicit TFormCestaEPBusca(QWidget *parent = nullptr);
    ~TFormCestaEPBusca() override;

    TPanel *PanelTitulo;
    TCheckBox *cbPossuiProposta;

    void MontarSQLBusca(const QString &padrao) override;
    void FormShow(QObject *sender);
    void cbPossuiPropostaClick(QObject *sender);

private:
    // The column the statement searches by itself: the proposal's code while "Possui proposta"
    // is ticked, the order's code otherwise.
    int ColunaNatural() const;
};
