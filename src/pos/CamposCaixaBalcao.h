#pragma once

// How the counter cash register declares its lists and grids: the fields of a list in the order
// of its statement, and the columns of a grid, each from a table.
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"

#include <QString>

#include <cstddef>

// Money and the values shown like it.
inline const QString FormatoValorBalcao = QStringLiteral("#,##0.00");

// A field of a list: its name, kind and size, and whether it is money ("#,##0.00").
struct TCampoListaBalcao
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    bool valor;
};

// A grid column: field, title (UTF-8) and width.
struct TColunaListaBalcao
{
    const char *campo;
    const char *titulo;
    int largura;
};

// The list's persistent fields; those `escrito` refuses are read-only. Money is shown and edited
// in its format (the painters draw numbers in their edit format).
template <size_t N>
void DeclaraCamposBalcao(TQuery &query, const TCampoListaBalcao (&campos)[N],
                         bool (*escrito)(const char *))
{
    for (const TCampoListaBalcao &c : campos) {
        TField &f = query.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetReadOnly(!escrito(c.nome));
        if (c.valor)
            f.SetDisplayFormat(FormatoValorBalcao).SetEditFormat(FormatoValorBalcao);
    }
}

// A grid of read-only columns over `fonte`; a column's title is also its field's label (the
// title searches ask for it).
template <size_t N>
TDBGrid *GradeBalcao(QWidget *pai, const QString &nome, TDataSource *fonte,
                     const TColunaListaBalcao (&colunas)[N])
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(nome);
    grade->SetDataSource(fonte);
    TDataSet *dados = fonte ? fonte->DataSet() : nullptr;
    for (const TColunaListaBalcao &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        coluna->SetReadOnly(true);
        if (TField *campo = dados ? dados->FindField(coluna->FieldName()) : nullptr;
            campo && campo->DisplayLabel() == campo->FieldName())
            campo->SetDisplayLabel(coluna->Title().Caption());
    }
    return grade;
}

// A list of the screen: cached (nothing is applied from it), rows never inserted or deleted.
inline TQuery *ListaBalcao(QObject *dono, const QString &nome)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SetCachedUpdates(true);
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    q->BeforeDelete = [](TDataSet &) { Abort(); };
    return q;
}
