#pragma once

#include "core/listings/FormListagem.h"

#include <QPointer>

class TLabel;

// The record search: a listing searched on every key, whose confirmation (Enter or a double
// click on a row) loads the row into the parameters of the screen's query (Fonte) and reopens
// it. Optionally the rows are coloured by a status column.
class TFormL2 : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormL2(QWidget *parent = nullptr);
    ~TFormL2() override;

    TLabel *LabelInativos;

    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

    // The screen's data source whose query takes the chosen row as parameters.
    TDataSource *Fonte = nullptr;
    // Colour mode: rows whose status column equals Valores[i] are drawn in Cores[i], the
    // others in black.
    bool ModoCores = false;
    QString CampoStatus;
    QStringList Valores;
    QList<TColor> Cores;
    bool LayoutFixo = false;

    void DBGridBDblClick(QObject *sender) override;
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);

protected:
    void Cancela() override;
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;
};

extern QPointer<TFormL2> FormL2;
