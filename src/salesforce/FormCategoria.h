#pragma once

#include "registrations/FormCadastroVenda.h"

class TDBEdit;
class TLabel;

// The category registers of the sales force (representative categories, product commission
// categories): the sales registers' screen with the description and further edits of the
// category bound to a dataset of DMVen, subscribed to it while open so that the data module keeps
// the toolbar by the rights read at creation. A delete is checked by the register's guards; what
// they do not see (another company's rows) is refused by the keys, with their text.
class TFormCategoria : public TFormCadastroVenda
{
    Q_OBJECT
public:
    TFormCategoria(TConfiguracao configuracao, TQuery *query, TDataSource *fonte, QWidget *parent);
    ~TFormCategoria() override;

    void FormCreate(QObject *sender) override;

protected:
    // A labelled edit of the field on the next row of the grid.
    TDBEdit *AdicionaCampo(const QString &nome, const QString &rotulo, const QString &campo,
                           bool maiusculas);

private:
    int linha_ = 1;
};
