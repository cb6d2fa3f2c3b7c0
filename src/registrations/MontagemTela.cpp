#include "registrations/MontagemTela.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

#include <QHBoxLayout>

TDBEdit *NovoDBEdit(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                    int maximo, int largura)
{
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    if (maximo > 0)
        e->SetMaxLength(maximo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    TCompCtrl::Cria(e);
    return e;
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

QHBoxLayout *LinhaControles(const QList<QWidget *> &controles)
{
    auto *h = new QHBoxLayout;
    for (QWidget *c : controles)
        h->addWidget(c, dynamic_cast<TEdit *>(c) && !dynamic_cast<TDBEdit *>(c) ? 1 : 0);
    return h;
}
