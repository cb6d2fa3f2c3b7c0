#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

#include <memory>

class QGridLayout;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;
class TListagemTextoFiscal;

// The screens of the fiscal text listings: the toolbar with the run button and "&Sair", the
// banner, the listing's own inputs (added by each screen to GradeOpcoes), "Página Inicial"
// (digits, at most 6) and "Saída" ("Impressora", "Arquivo"). The run button checks the inputs
// (Valida), makes the listing (CriaListagem) and runs it (TListagemTextoFiscal::Executa); a
// failure goes to the application's exception handler. One instance each (MostrarForm).
class TFormListagemFiscal : public TForm
{
    Q_OBJECT
public:
    TToolBar *ToolBar1;
    TToolButton *tbGerar; // "&Gerar" (named "tbGerar"), or "&Imprimir" ("tbImprimir")
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    QGridLayout *GradeOpcoes;
    TEdit *EditPaginaInicial;
    TRadioGroup *RgSaida;

    void tbGerarClick(QObject *sender);

protected:
    TFormListagemFiscal(const QString &nome, const QString &caption, const QString &banner,
                        const QString &botao, QWidget *parent);

    // False when an input stops the run (after its message).
    virtual bool Valida() { return true; }
    // The listing of the inputs ("Página Inicial" set by the base).
    virtual std::unique_ptr<TListagemTextoFiscal> CriaListagem() = 0;
};

// The screens over a period of invoices of one species: "Período" ("Início", "Fim"; the server's
// date when created) and "Espécie" (upper case, at most 6).
class TFormListagemPeriodo : public TFormListagemFiscal
{
    Q_OBJECT
public:
    TDateTimePicker *DtInicio;
    TDateTimePicker *DtFim;
    TEdit *EditEspecie;

    // The end not before the start; otherwise "A data de início está posterior a data de fim
    // do período.", the focus on the start.
    bool ValidaPeriodo();

protected:
    TFormListagemPeriodo(const QString &nome, const QString &caption, const QString &banner,
                         QWidget *parent);
    bool Valida() override { return ValidaPeriodo(); }
};

// "Registro de Entradas/Saídas por CFOP" (key "formlflistacfop").
class TFormLFListaCFOP : public TFormListagemPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFListaCFOP(QWidget *parent = nullptr);
    TRadioGroup *RgNatureza; // "Entrada", "Saída"

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

// "Registro de Saídas por Item da Portaria e por CFOP" (classic item "contlfregsaiItem").
class TFormLFRegItem : public TFormListagemPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFRegItem(QWidget *parent = nullptr);

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

// "Registro de Inventário  - credito" (classic item "contlfreginvcred"): "Estoque de" (the
// server's date when shown) and "Listar somente o total"; "&Imprimir" without a date check.
class TFormLFRegInvCredito : public TFormListagemFiscal
{
    Q_OBJECT
public:
    explicit TFormLFRegInvCredito(QWidget *parent = nullptr);
    TDateTimePicker *DtEstoque;
    TCheckBox *CheckTotal;

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

extern QPointer<TFormLFListaCFOP> FormLFListaCFOP;
extern QPointer<TFormLFRegItem> FormLFRegItem;
extern QPointer<TFormLFRegInvCredito> FormLFRegInvCredito;
