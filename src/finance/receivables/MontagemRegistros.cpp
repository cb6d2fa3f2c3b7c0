/*
 * Builds two pieces of a register screen: a labelled edit bound to one field of a data source, and
 * a read-only grid whose columns come from a list.
 */
#include "finance/receivables/MontagemRegistros.h"

#include "core/controls/CompCtrl.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Label.h"

#include <QGridLayout>

TDBEdit *EditRegistro(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                      const QString &rotulo, TDataSource *fonte, const char *campo, int maximo,
                      bool maiusculas, bool destaque)
{
    auto *label = new TLabel(rotulo, pai);
    grade->addWidget(label, linha, 0);
    auto *edit = new TDBEdit(pai);
    edit->SetName(QString::fromLatin1(nome));
    edit->SetDataSource(fonte);
    edit->SetDataField(QString::fromLatin1(campo));
    // Zero or a negative number leaves the edit's own length limit as it is.
    if (maximo > 0)
        edit->SetMaxLength(maximo);
    if (maiusculas)
        edit->SetCharCase(ecUpperCase);
    // The buddy link lets an accelerator key in the label's caption move the focus to the edit.
    label->setBuddy(edit);
    grade->addWidget(edit, linha, 1);
    if (destaque)
        TCompCtrl::Cria(edit);
    return edit;
}

TDBGrid *
GradeSomenteLeitura(QWidget *pai, const QString &nome, TDataSource *fonte,
                    std::initializer_list<std::tuple<const char *, const char *, int>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    // Titles are decoded as UTF-8 so that accented captions come out right; the column order is
    // that of the list.
    for (const auto &[campo, titulo, largura] : colunas) {
        TColumn *c = g->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    return g;
}
