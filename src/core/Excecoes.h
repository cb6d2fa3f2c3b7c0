#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>

class TDataSet;
class TField;

// A bad value of a dataset field: carries the field so the catcher can bring the user to it.
class TExcecaoDataSet : public Exception
{
public:
    // With foco, the field's control takes the focus at once.
    TExcecaoDataSet(const QString &mensagem, bool foco, TField *campo);
    QString ClassName() const override { return QStringLiteral("TExcecaoDataSet"); }
    TField *Campo() const { return campo_; }

private:
    TField *campo_;
};

// The standard field checks. Each raises TExcecaoDataSet (focus on, carrying the field) with
// the standard message, or with `mensagem` when it is not ''.
class Validar
{
public:
    // "Preencha o campo: " + display name, when the field's text is ''.
    static void CampoTextoPreenchido(TField &campo, const QString &mensagem = QString());
    // "Preencha o campo: " + display name, when the field is NULL.
    static void CampoPreenchido(TField &campo, const QString &mensagem = QString());
    // "O campo: " + display name + " deve ser maior que zero", when the value is 0 or less.
    static void CampoMaiorQueZero(TField &campo, const QString &mensagem = QString());
    static void CampoPreenchidoMaiorQueZero(TField &campo, const QString &mensagem = QString());
    // "O valor de: " + display label + " deve ser maior que " / " deve ser menor que " + the
    // bound as "#,##0.00"; a value equal to a bound passes.
    static void CampoEntre(TField &campo, const QString &mensagem, double minimo, double maximo);
    // As CampoEntre, on the length of the field's text, with the display name.
    static void TamanhoCampoEntre(TField &campo, const QString &mensagem, double minimo,
                                  double maximo);
    // Raises `mensagem` as a plain exception when the dataset has no rows.
    static void DataSetComRegistros(TDataSet &dataSet, const QString &mensagem);
};
