#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QString>

class QGridLayout;
class QObject;
class QWidget;
class TEdit;
class TSpeedButton;

// The product filters of the average price screens: product (its chosen packaging kept in the
// hidden Edit2), department, section, category, subcategory, segment, principal and alternative
// supplier, each a code edit with its description and list button. The screens compose their
// statements from the pieces below; every code reaches the statement as a bound value (a code
// that is not a whole number: "Código inválido: " + the text).
class TFiltrosPrecoMedio
{
public:
    // The filters in rows of `grade` from `linha` on, with their lookups.
    TFiltrosPrecoMedio(QWidget *pai, QGridLayout *grade, int linha);

    TEdit *EditPro, *Edit2, *EditProDes;
    TEdit *EditDeppCod, *EditDepPDes;
    TEdit *EditSecpCod, *EditSecpDes;
    TEdit *EditCatCod, *EditCatDes;
    TEdit *EditSCatCod, *EditSCatDes;
    TEdit *EditSegCod, *EditSegDes;
    TEdit *EditForCod, *EditForDes;
    TEdit *EditForAltCod, *EditForAltDes;
    TSpeedButton *bbPro, *bbDepP, *bbSec, *bbCat, *bbSCat, *bbSeg, *bbForn, *bbForAlt;
    // The next free row of the grid.
    int ProximaLinha = 0;

    // The lookup statements: kind 1 the descriptions by code (:0 the code), kind 2 the listing
    // (:0 a like-pattern).
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    // The conditions on the joined product `procod` for the suppliers: the product linked to
    // each supplier given (as a condition, so the product's rows in several companies never
    // repeat an item).
    QString Fornecedores(TSQLParametrizado &sql) const;
    // The condition on the joined product `procod`: the product given.
    QString Produto(TSQLParametrizado &sql) const;
    // The condition on the joined packaging `uvessegcod`: the packaging chosen with the product
    // (empty when none was chosen).
    QString Embalagem(TSQLParametrizado &sql) const;
    // The joins of the product's segment, brand, packaging name (`juncaoSseg`), subcategory,
    // category, section and department, each with its condition.
    QString Arvore(TSQLParametrizado &sql, const QString &juncaoSseg) const;
};
