#pragma once

// The run-time filters of a custom report: one per definition item, building its controls
// through the factory and making its report parameter. The item is shown, not owned.

#include <QPointer>
#include <QString>

class TBitBtn;
class TComboBox;
class TCriadorComponentes;
class TDateTimePicker;
class TEdit;
class TItemRelatorioJasper;
class TLabel;
class TRadioGroup;

// One report parameter: its name and its value as text.
struct TFJParamValor
{
    TFJParamValor(const QString &nome, const QString &valor) : Nome(nome), Valor(valor) {}
    QString Nome;
    QString Valor;
};

class TFiltroJasper
{
public:
    TFiltroJasper(TCriadorComponentes *criador, const TItemRelatorioJasper *item);
    virtual ~TFiltroJasper() = default;
    TFiltroJasper(const TFiltroJasper &) = delete;
    TFiltroJasper &operator=(const TFiltroJasper &) = delete;

    QString Nome() const { return nome_; }
    const TItemRelatorioJasper *Item() const { return item_; }

    // Creates the controls at the item's place: names are a prefix and the item's Nome.
    virtual void MontarControles() = 0;
    // The parameter: the item's Nome and the value the user chose.
    virtual TFJParamValor RetornarParametro() const = 0;

    // A property of the item as a number: empty or not a number gives padrao.
    static int Numero(const QString &texto, int padrao = 0);

protected:
    TCriadorComponentes *Criador() const { return criador_; }
    // The caption above the control, at (X, Y).
    TLabel *CriarRotulo();
    int X() const;
    int Y() const;
    int W() const;

private:
    TCriadorComponentes *criador_;
    const TItemRelatorioJasper *item_;
    QString nome_;
};

// Caption and edit: the text as typed; digits only when SomenteNumero is "S".
class TFCampoValor : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void MontarControles() override;
    TFJParamValor RetornarParametro() const override;

    QPointer<TLabel> Label;
    QPointer<TEdit> Edit;
};

// Caption and a date picker 100 wide: the date as yyyy-mm-dd.
class TFCampoData : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void MontarControles() override;
    TFJParamValor RetornarParametro() const override;

    QPointer<TLabel> Label;
    QPointer<TDateTimePicker> DTP;
};

// Caption and a drop-down list of the item's lines: the chosen index (-1: none).
class TFCampoSelecao : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void MontarControles() override;
    TFJParamValor RetornarParametro() const override;

    QPointer<TLabel> Label;
    QPointer<TComboBox> ComboBox;
};

// A captioned radio group of the item's lines, Altura high (20 by default) in QtdeColunas
// columns (1 by default): the chosen index.
class TFCampoRadio : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void MontarControles() override;
    TFJParamValor RetornarParametro() const override;

    QPointer<TRadioGroup> Radio;
};

// Caption, code edit, list button and description edit tied to a lookup over the item's SQL:
// the code as typed, never the description.
class TFCampoBusca : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void MontarControles() override;
    TFJParamValor RetornarParametro() const override;

    QPointer<TLabel> Label;
    QPointer<TEdit> EditCod;
    QPointer<TBitBtn> bb;
    QPointer<TEdit> EditDes;
};
