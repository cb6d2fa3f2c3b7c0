/*
 * Builds the widgets, grids, dataset fields and lookup statements from which registration screens
 * are assembled in code. The widget functions create a control under the given parent, name it
 * and, where it is data-aware, bind it to its source and field. A dataset takes two calls with the
 * fields added in between: NovaQueryCadastro, then NovoCampo or NovosCampos, then
 * ConcluiQueryCadastro. No state is kept here, so the caller holds the returned pointers, while
 * parents and owners govern how long the objects live.
 */
#include "registrations/MontagemTela.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

#include <QHBoxLayout>

TDBEdit *NovoDBEdit(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                    int maximo, int largura, bool destaque)
{
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    // Zero or a negative number leaves the control's own limit in place; the width below follows
    // the same rule.
    if (maximo > 0)
        e->SetMaxLength(maximo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    if (destaque)
        TCompCtrl::Cria(e);
    return e;
}

TDBCheckBox *NovoDBCheck(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                         const QString &titulo)
{
    auto *c = new TDBCheckBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetCaption(titulo);
    c->SetDataSource(fonte);
    c->SetDataField(QString::fromLatin1(campo));
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    return c;
}

TDBRadioGroup *NovoDBRadio(QWidget *pai, const char *nome, const QString &titulo,
                           TDataSource *fonte, const char *campo, const QStringList &itens,
                           const QStringList &valores, int colunas)
{
    auto *r = new TDBRadioGroup(pai);
    r->SetName(QString::fromLatin1(nome));
    r->SetCaption(titulo);
    r->SetDataSource(fonte);
    r->SetDataField(QString::fromLatin1(campo));
    // Items and values pair up by position, so both lists need the same length and order. In
    // NovaSituacaoParceiro the second item, "Inativo", goes with the second value, "I".
    for (const QString &i : itens)
        r->Items().Add(i);
    for (const QString &v : valores)
        r->Values().Add(v);
    if (colunas > 0)
        r->SetColumns(colunas);
    return r;
}

TDBRadioGroup *NovaSituacaoParceiro(QWidget *pai, TDataSource *fonteParceiro)
{
    return NovoDBRadio(pai, "DBRadioGroupSituacao", QStringLiteral("Situação"), fonteParceiro,
                       "parsit", {QStringLiteral("Ativo"), QStringLiteral("Inativo")},
                       {QStringLiteral("A"), QStringLiteral("I")}, 2);
}

TSpeedButton *NovoBotaoLista(QWidget *pai, const char *nome, const QString &dica)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    b->SetHint(dica);
    b->SetEnabled(false);
    return b;
}

TEdit *NovaDescricao(QWidget *pai, const char *nome)
{
    return CriaEditDescricao(pai, QString::fromLatin1(nome));
}

TDBGrid *GradeSomenteLeitura(QWidget *pai, const QString &nome, TDataSource *fonte,
                             const QList<QPair<QString, QString>> &colunas, bool rotuloDoCampo)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    for (const auto &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(c.first);
        // An empty title with `rotuloDoCampo` off still sets the caption, which leaves the heading
        // blank.
        if (!rotuloDoCampo || !c.second.isEmpty())
            coluna->Title().SetCaption(c.second);
    }
    return g;
}

QHBoxLayout *LinhaControles(const QList<QWidget *> &controles)
{
    // The layout has no parent yet: the caller has to install it on a widget or add it to another
    // layout, which then owns it.
    auto *h = new QHBoxLayout;
    // The second cast keeps data-aware edits at stretch 0 even where they also pass as TEdit, so
    // that only plain edits grow.
    for (QWidget *c : controles)
        h->addWidget(c, dynamic_cast<TEdit *>(c) && !dynamic_cast<TDBEdit *>(c) ? 1 : 0);
    return h;
}

TQuery *NovaQueryCadastro(QObject *dono, const QString &nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    return q;
}

TDataSource *ConcluiQueryCadastro(QObject *dono, TQuery *query, TUpdateSQL *&update,
                                  const QString &nomeUpdate, const QString &nomeFonte,
                                  const QString &exclusao)
{
    query->SetCachedUpdates(true);
    // `update` is a reference to the caller's pointer and is overwritten here; the object itself
    // belongs to `dono`.
    update = new TUpdateSQL(dono);
    update->setObjectName(nomeUpdate);
    if (!exclusao.isEmpty())
        update->DeleteSQL().SetText(exclusao);
    query->SetUpdateObject(update);
    return CriaFonteCadastro(dono, nomeFonte, query);
}

TField &NovoCampo(TDataSet *dataSet, const char *nome, TFieldType tipo, int tamanho,
                  const QString &rotulo, int pagina)
{
    // The field is returned by reference, which lets NovosCampos chain SetRequired on it.
    TField &f = dataSet->AddField(QString::fromLatin1(nome), tipo, tamanho);
    f.SetDisplayLabel(rotulo);
    f.SetTag(pagina);
    return f;
}

void NovosCampos(TDataSet *dataSet, int pagina, std::initializer_list<TCampoTela> campos)
{
    for (const TCampoTela &c : campos)
        NovoCampo(dataSet, c.Nome, c.Tipo, c.Tamanho, QString::fromUtf8(c.Rotulo), pagina)
            .SetRequired(c.Obrigatorio);
}

void SQLLookupTabela(int tipo, QString &sql, const QString &tabela, const QString &descricoes,
                     const QString &chave, const QString &ordem, const QString &condicao,
                     const QString &extras, const QString &parametro)
{
    // The condition comes without its own "and", which is added here for both kinds.
    const QString e = condicao.isEmpty() ? QString() : QStringLiteral(" and ") + condicao;
    // With table "loc", key "loccod" and "locdes" as description and order, kind 1 gives "select
    // locdes from loc where loccod = :0" and kind 2 gives "select loccod as Código,locdes from loc
    // where locdes like :0 order by locdes". The pieces are joined as they come, so `extras` has
    // to start with its own comma.
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricoes + QStringLiteral(" from ") + tabela +
              QStringLiteral(" where ") + chave + QStringLiteral(" = ") + parametro + e;
    else if (tipo == 2)
        sql = QStringLiteral("select ") + chave + QStringLiteral(" as Código,") + descricoes +
              extras + QStringLiteral(" from ") + tabela + QStringLiteral(" where ") + ordem +
              QStringLiteral(" like :0") + e + QStringLiteral(" order by ") + ordem;
}

TDBGrid *GradeColunas(QWidget *pai, const char *nome, TDataSource *fonte,
                      std::initializer_list<TColunaGradeTela> colunas)
{
    auto *grid = new TDBGrid(pai);
    grid->SetName(QString::fromLatin1(nome));
    grid->SetDataSource(fonte);
    // Unlike GradeSomenteLeitura, this grid is not made read-only and each width is applied as
    // given.
    for (const auto &c : colunas) {
        TColumn *coluna = grid->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        coluna->SetWidth(c.Largura);
    }
    return grid;
}
