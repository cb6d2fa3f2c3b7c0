#pragma once

#include "core/listings/FormListagem.h"

// The multiple-choice listing ("Localização"): a mark column "check" in front of the
// statement's columns, kept in the query's cache. A space on the mark column or a double click
// toggles the current row; a click on the mark column's title marks or unmarks every row;
// Enter confirms (marking the current row when none is marked).
class TFormLAvanc : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormLAvanc(QWidget *parent = nullptr);
    ~TFormLAvanc() override;

    // Set when confirmed; cleared when a dialog is created.
    static bool Confirmado;
    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

    static QString CampoMarca() { return QStringLiteral("check"); }

    // Toggles the current row's mark ("X" / empty).
    void MarcarLinha();
    // Sets every row's mark.
    void MarcarTodas(const QString &marca);
    bool AlgumaMarcada();

    void DBGridBDblClick(QObject *sender) override;
    void DBGridBTitleClick(TColumn *coluna) override;
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);

protected:
    void Cancela() override;
    bool TeclaPropria(QChar &key) override;
    // On the mark column the typed search runs on the column of ColunaBuscaAtual.
    TColumn *ColunaDeBusca() const override;

private:
    void Confirma();
};
