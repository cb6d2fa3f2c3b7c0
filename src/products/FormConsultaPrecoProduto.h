#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDBEdit;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TQuery;

// "Consulta de Preço por Produto": the price checker. A barcode scanned (or a product code, a
// reference or part of a description typed) and Enter show the short description, the
// packaging and the unit price, in price column 1 of the company's default price book
// ("f_preco_base"), of the best match: the packaging whose barcode is the text, else the product
// whose code, then whose reference, is the text, else the first product by code that holds the
// text in its code, reference or description. The edit is cleared after each search. Opened
// maximised by the form key "formconsultaprecoproduto"; one instance (FormConsultaPrecoProduto).
class TFormConsultaPrecoProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPrecoProduto(QWidget *parent = nullptr);
    ~TFormConsultaPrecoProduto() override;

    TPanel *PanelTitulo;
    TLabel *LabelParametro;
    TEdit *EditParametro;
    TQuery *QueryPrecoPro;
    TDataSource *DsPrecoPro;
    TDBEdit *DBEditProDes;
    TDBEdit *DBEditUveDes;
    TDBEdit *DBEditPreco;

    // The statement of the exact matches (barcode, code, reference, in that order) and the one
    // of the partial matches (by code); both return at most 50 rows.
    static QString SQLExato();
    static QString SQLParcial();

    // Enter in EditParametro: the search for the typed text, "Produto não cadastrado." when
    // nothing matches; the edit is cleared either way.
    void Pesquisar();

    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

private:
    void Abre(const QString &sql, const QString &texto);
};

extern QPointer<TFormConsultaPrecoProduto> FormConsultaPrecoProduto;
