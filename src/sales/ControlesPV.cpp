#include "sales/ControlesPV.h"

#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"

TEdit *CriaExibicao(QWidget *pai, const QString &nome)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetReadOnly(true);
    return e;
}

TDBGrid *CriaGradeLeitura(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

void AdicionaColunas(TDBGrid &grade,
                     std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = grade.Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
}

void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos)
{
    const QString formato = QStringLiteral("#,##0.00");
    for (const char *c : campos)
        consulta.AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(formato)
            .SetEditFormat(formato);
}
