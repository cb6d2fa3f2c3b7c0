#include "sales_queries/UtilTelasConsulta.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"

TQuery *ConsultaPV(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QLatin1String(nome));
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    return q;
}

TDataSource *FonteConsultaPV(QObject *dono, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->SetDataSet(q);
    return ds;
}

TDBGrid *GradeConsultaPV(QWidget *pai, const char *nome, TDataSource *fonte,
                         const QList<QPair<const char *, const char *>> &colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QLatin1String(nome));
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    for (const auto &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(QLatin1String(c.first));
        coluna->Title().SetCaption(QString::fromUtf8(c.second));
    }
    return g;
}

TComboBox *ComboConsultaPV(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    return c;
}

TCheckBox *CheckConsultaPV(QWidget *pai, const char *nome, const QString &texto, bool marcado)
{
    auto *c = new TCheckBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetCaption(texto);
    c->SetChecked(marcado);
    return c;
}

TEdit *EditConsultaPV(QWidget *pai, const char *nome, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    return e;
}
