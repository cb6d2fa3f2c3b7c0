/*
 * Collects query conditions as SQL text in sql_ and their values in valores_, so user input
 * reaches the database as bound parameters. The condition methods append " and ..." pieces, which
 * means the screen's statement must already have a where clause. Once the text is in the query,
 * AplicaParametros binds the values by name, or Parametros hands them over as pairs. Two free
 * functions build an array literal of codes and walk the marked rows of a grid.
 */
#include "finance/receivables/FiltroSelecao.h"

#include "core/controls/FrameValorMinMax.h"
#include "core/data/FiltrosConsulta.h"
#include "core/grids/GridCustomizado.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

// The name is the value's position, f0 for the first and f1 for the second. AplicaParametros and
// Parametros rebuild the names from the same positions, so values must not be removed or
// reordered.
QString TFiltroSelecao::Parametro(const Variant &valor)
{
    valores_ << valor;
    return QStringLiteral(":f") + QString::number(valores_.size() - 1);
}

void TFiltroSelecao::Contem(const QString &coluna, const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    QString padrao = texto.trimmed();
    // The backslash is escaped first; done later, it would double the ones added for % and _.
    // Typing 50%_a gives the pattern %50\%\_a%, which finds those characters literally.
    padrao.replace(u'\\', QStringLiteral("\\\\"));
    padrao.replace(u'%', QStringLiteral("\\%"));
    padrao.replace(u'_', QStringLiteral("\\_"));
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" like ") +
            Parametro(Variant(u'%' + padrao + u'%'));
}

void TFiltroSelecao::Igual(const QString &coluna, const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" = ") +
            Parametro(Variant(texto.trimmed()));
}

void TFiltroSelecao::Codigo(const QString &coluna, const QString &codigo)
{
    const QString texto = codigo.trimmed();
    if (texto.isEmpty())
        return;
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" = ") +
            Parametro(Variant(CodigoLongoFiltroConsulta(texto)));
}

void TFiltroSelecao::CodigoOuZero(const QString &coluna, const QString &codigo)
{
    bool ok = false;
    codigo.trimmed().toLongLong(&ok);
    // Text that is not a number becomes code 0 instead of reaching the conversion: "abc" filters
    // on 0 and " 12 " on 12. Empty text also fails toLongLong, so it is tested apart and adds no
    // condition.
    Codigo(coluna, ok || codigo.trimmed().isEmpty() ? codigo : QStringLiteral("0"));
}

void TFiltroSelecao::Codigos(const QString &coluna, const QString &codigo, const QString &descricao)
{
    if (codigo.trimmed() != QStringLiteral("VÁRIOS")) {
        Codigo(coluna, codigo);
        return;
    }
    // With "VÁRIOS" in the code box, the description holds the comma-separated codes. "3, 7" is
    // bound as the single value {3,7}, and an empty list becomes {}, which matches no row.
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" = any(cast(") +
            Parametro(Variant(ListaCodigosParametro(descricao))) +
            QStringLiteral(" as integer[]))");
}

void TFiltroSelecao::Valor(const QString &coluna, const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    // The cast rounds the bound double to two decimals, so a typed 10.10 can equal a column that
    // stores exact cents.
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" = cast(") +
            Parametro(Variant(ExtraiValor(texto))) + QStringLiteral(" as numeric(15,2))");
}

void TFiltroSelecao::Periodo(const QString &coluna, const QDate &inicio, const QDate &fim)
{
    // Casting the column to date drops the time, so a row at 18:30 on the last day is still inside
    // the period. An invalid date leaves that end open.
    if (inicio.isValid())
        sql_ += QStringLiteral(" and cast(") + coluna + QStringLiteral(" as date) >= cast(") +
                Parametro(Variant(inicio)) + QStringLiteral(" as date)");
    if (fim.isValid())
        sql_ += QStringLiteral(" and cast(") + coluna + QStringLiteral(" as date) <= cast(") +
                Parametro(Variant(fim)) + QStringLiteral(" as date)");
}

void TFiltroSelecao::Padrao(const QString &coluna, const QString &texto)
{
    if (texto.isEmpty())
        return;
    // The text is used as the pattern itself: % and _ act as wildcards here, unlike in Contem, and
    // blanks are not trimmed.
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" like ") + Parametro(Variant(texto));
}

void TFiltroSelecao::Entre(const QString &coluna, double de, double ate)
{
    // Both ends are included and there is no empty case: 0 and 0 select the rows whose value is
    // zero.
    sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" between cast(") +
            Parametro(Variant(de)) + QStringLiteral(" as numeric) and cast(") +
            Parametro(Variant(ate)) + QStringLiteral(" as numeric)");
}

void TFiltroSelecao::ValorMinMax(const QString &coluna, const TFrameValorMinMax &faixa,
                                 bool inteiros)
{
    if (!faixa.Preenchido())
        return;
    const auto valor = [inteiros](const QString &texto) {
        return inteiros ? Variant(StrToIntDef(texto, 0)) : Variant(StrToFloatDef(texto, 0));
    };
    // This text closes the cast opened before it. An integer range from 5 to 9 in an empty filter
    // gives "between cast(:f0 as integer) and cast(:f1 as integer)"; text that cannot be read
    // counts as 0.
    const QString tipo = inteiros ? QStringLiteral(" as integer)") : QStringLiteral(" as numeric)");
    const QString de = QStringLiteral("cast(") + Parametro(valor(faixa.EditVlIni->Text())) + tipo;
    switch (faixa.cbFlag->ItemIndex()) {
    case 0:
        sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" >= ") + de;
        break;
    case 1:
        sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" <= ") + de;
        break;
    case 2:
        sql_ += QStringLiteral(" and ") + coluna + QStringLiteral(" between ") + de +
                QStringLiteral(" and cast(") + Parametro(valor(faixa.EditVlFim->Text())) + tipo;
        break;
    default:
        break;
    }
}

void TFiltroSelecao::AplicaParametros(TQuery &query) const
{
    for (int i = 0; i < valores_.size(); ++i)
        query.ParamByName(QStringLiteral("f") + QString::number(i)).SetValue(valores_[i]);
}

QList<QPair<QString, Variant>> TFiltroSelecao::Parametros() const
{
    QList<QPair<QString, Variant>> parametros;
    for (int i = 0; i < valores_.size(); ++i)
        parametros.append({QStringLiteral("f") + QString::number(i), valores_[i]});
    return parametros;
}

QString ListaCodigosParametro(const QString &codigos)
{
    QStringList numeros;
    for (const QString &parte : codigos.split(u',', Qt::SkipEmptyParts)) {
        const QString texto = parte.trimmed();
        if (texto.isEmpty())
            continue;
        // The converted number is dropped and the trimmed text kept, so "3,,7 " becomes {3,7}.
        CodigoLongoFiltroConsulta(texto);
        numeros << texto;
    }
    return u'{' + numeros.join(u',') + u'}';
}

int PercorreMarcados(TGridCustomizado &grade, const std::function<void(TDataSet &)> &acao)
{
    TDBGrid *grid = grade.Grid();
    TDataSet *dados = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!dados || !dados->Active() || grade.CampoMarcacao().isEmpty())
        return 0;
    const QString campo = grade.CampoMarcacao();
    const TBookmark marca = dados->Bookmark();
    int visitados = 0;
    dados->DisableControls();
    try {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            if (dados->FieldByName(campo).AsString().trimmed() != QStringLiteral("X"))
                continue;
            // The action works on the current row and must leave the cursor there, because Next
            // continues from wherever it stands.
            acao(*dados);
            ++visitados;
        }
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    // The action may have changed the rows, so the bookmark is checked before use. The cursor
    // returns before the controls are enabled, which keeps the grid from showing the end of the
    // data first.
    if (dados->BookmarkValid(marca))
        dados->GotoBookmark(marca);
    dados->EnableControls();
    return visitados;
}
