/*
 * Checks a field or dataset and throws when a rule is broken; a check that passes returns with
 * nothing changed. The field checks end in Falha, which picks the caller's message or the standard
 * one and throws with the field attached. The range checks share one comparison, fed either with
 * the field's value or with its text length. The empty-dataset check throws a plain Exception
 * instead, with no field to focus.
 */
#include "core/Excecoes.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"

namespace {

[[noreturn]] void Falha(TField &campo, const QString &mensagem, const QString &padrao)
{
    throw TExcecaoDataSet(mensagem.isEmpty() ? padrao : mensagem, true, &campo);
}

void VerificaLimites(TField &campo, const QString &mensagem, double valor, double minimo,
                     double maximo, const QString &nome)
{
    // Both bounds pass: with 1 to 10, the values 1 and 10 are accepted, 0.99 fails here and 10.01
    // fails below.
    if (valor < minimo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser maior que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), minimo));
    if (valor > maximo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser menor que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), maximo));
}

} // namespace

TExcecaoDataSet::TExcecaoDataSet(const QString &mensagem, bool foco, TField *campo)
    : Exception(mensagem), campo_(campo)
{
    // Focus moves while the exception is being built, before any handler runs; a null field is
    // simply not focused.
    if (foco && campo)
        campo->FocusControl();
}

void Validar::CampoTextoPreenchido(TField &campo, const QString &mensagem)
{
    if (campo.AsString().isEmpty())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoPreenchido(TField &campo, const QString &mensagem)
{
    if (campo.IsNull())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoMaiorQueZero(TField &campo, const QString &mensagem)
{
    if (campo.AsFloat() <= 0)
        Falha(campo, mensagem,
              QStringLiteral("O campo: ") + campo.DisplayName() +
                  QStringLiteral(" deve ser maior que zero"));
}

void Validar::CampoPreenchidoMaiorQueZero(TField &campo, const QString &mensagem)
{
    // NULL is tested first, so an unfilled field gets the "Preencha o campo" text and not the
    // greater-than-zero one.
    CampoPreenchido(campo, mensagem);
    CampoMaiorQueZero(campo, mensagem);
}

void Validar::CampoEntre(TField &campo, const QString &mensagem, double minimo, double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsFloat(), minimo, maximo, campo.DisplayLabel());
}

void Validar::TamanhoCampoEntre(TField &campo, const QString &mensagem, double minimo,
                                double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsString().length(), minimo, maximo,
                    campo.DisplayName());
}

void Validar::DataSetComRegistros(TDataSet &dataSet, const QString &mensagem)
{
    if (dataSet.IsEmpty())
        throw Exception(mensagem);
}
