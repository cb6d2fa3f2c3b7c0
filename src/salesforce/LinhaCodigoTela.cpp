/*
 * Builds one labelled row of a grid form and hands its three controls back through the reference
 * parameters, overwriting whatever pointers they held.
 */
#include "salesforce/LinhaCodigoTela.h"

#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>

void LinhaCodigoTela(QWidget *pai, QGridLayout *g, int linha, const QString &rotulo, TEdit *&codigo,
                     const char *nomeCodigo, TSpeedButton *&lista, const char *nomeLista,
                     TEdit *&descricao, const char *nomeDescricao)
{
    codigo = new TEdit(pai);
    codigo->setObjectName(QLatin1String(nomeCodigo));
    codigo->setMaximumWidth(80);
    lista = NovoBotaoLista(pai, nomeLista, QStringLiteral("Listagem"));
    lista->SetEnabled(true);
    descricao = NovaDescricao(pai, nomeDescricao);
    // The label is not handed back to the caller; `pai` owns and deletes it.
    g->addWidget(new TLabel(rotulo, pai), linha, 0);
    g->addLayout(LinhaControles({codigo, lista, descricao}), linha, 1);
}
