#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TEdit;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Imprimir Romaneios de Entrega": the loadings of the current company (a code or a comma list)
// whose delivery manifest the print manager prints ("ROMANEIO", P_CARCOD). Menu key
// "formimprrom"; the loading-invoices screen opens it with EditCar filled.
class TFormImprRom : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprRom(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *Panel5, *Panel1;
    TEdit *EditCar, *EditAux;
    TSpeedButton *bbLCar;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;
    void EditCarKeyPress(QObject *sender, QChar &key);
    void bbLCarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    // The loadings typed, each one of the company and neither 'EX' nor 'EF'; empty when the
    // text is empty or any code fails.
    QStringList CarregamentosValidos() const;
    // The lookup of one loading (:0) and the listing (:0 the typed pattern).
    static QString SqlCodigoCarregamento();
    static QString SqlListagemCarregamentos();
};

extern QPointer<TFormImprRom> FormImprRom;
