#pragma once

#include "core/listings/FormListagem.h"

// The cached listing: the grid shows TDMLoc's query, which stays open (with its last filter)
// after the dialog closes. Enter or a double click chooses the row (Escolhido); Esc only
// closes the dialog. The selected column is kept in ColunaListagemSalva between calls.
class TFormL4 : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormL4(QWidget *parent = nullptr);
    ~TFormL4() override;

    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }
    TQuery *Consulta() const override;

    bool Escolhido = false;

    void DBGridBDblClick(QObject *sender) override;
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);

protected:
    void Cancela() override;
};
