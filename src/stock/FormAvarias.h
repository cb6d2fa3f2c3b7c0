#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QPointer>

class TEdit;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Avarias" (form key "formavarias"): one product's stock figures in the current company, and
// its pending (damaged) quantity est.estqtdepend overwritten with a typed whole number. The
// write requires the pending quantity still to be the one shown, so a reservation, receipt or
// another station that changed it meanwhile is never overwritten.
class TFormAvarias : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAvarias(QWidget *parent = nullptr);
    ~TFormAvarias() override;

    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSair = nullptr;
    TEdit *EditPro = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditMult = nullptr;
    TSpeedButton *bbPro = nullptr;
    TEdit *EditQtde = nullptr;
    TEdit *EditQtdeRes = nullptr;
    TEdit *EditQtdeBloq = nullptr;
    TEdit *EditQtdeDiverg = nullptr;
    TEdit *EditQtdeDisp = nullptr;
    TEdit *EditQtdePend = nullptr;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void tbSairClick(QObject *sender);
    void EditProChange(QObject *sender);
    void EditProEnter(QObject *sender);
    void EditProExit(QObject *sender);
    void EditProKeyPress(QObject *sender, QChar &key);
    void bbProClick(QObject *sender);
    void EditQtdePendEnter(QObject *sender);
    void EditQtdePendExit(QObject *sender);
    void EditQtdePendKeyPress(QObject *sender, QChar &key);

    // The product lookup: kind 1 the description and multiplier by code, kind 2 the listing.
    void SQLLookupAvarias(QObject *sender, int tipo, QString &sql) const;
    // The figures of the product in EditPro, in the current company.
    void CarregaEstoqueAvarias();
    void LimpaEstoqueAvarias();
    // Enter in "Qtde Pendente": checks, asks and writes the typed quantity.
    void GravaQuantidadePendente();

    // The pending quantity read with the figures (Null when none is shown).
    Variant PendenteLido() const { return pendenteLido_; }

private:
    QList<QWidget *> Descricoes() const;
    Variant pendenteLido_;
};

extern QPointer<TFormAvarias> FormAvarias;
