/*
 * Builds the screen for the rows of tme over a query and data source borrowed from the finance
 * data module. The constructor first gives Configura that dataset with the search, listing and
 * delete checks, then makes one page and binds the description and the use to the same data
 * source. The code has no input here: it is shown in the bar that TConfiguracao turns on by
 * default.
 */
#include "registrations/FormTmex.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMFin.h"

#include <QGridLayout>

QPointer<TFormTmex> FormTmex;

TFormTmex::TFormTmex(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTmex"));
    SetCaption(QStringLiteral("Tipos de Motivos de Exclusão "));
    resize(560, 260);

    // The dataset belongs to this module, so the screen neither creates nor frees it, and wires no
    // dataset events of its own.
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Motivos de Exclusão");
    configuracao.ContextoAjuda = 76;
    configuracao.CampoChave = QStringLiteral("tmecod");
    configuracao.CampoDescricao = QStringLiteral("tmedes");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Devolução");
    // Each check is a query that gets the code as :0 and the message that refuses the delete when
    // a row comes back; limit 1 is enough because one use already blocks it. A reason used just in
    // a loading finds nothing in pv, then a row in car, and the second message is shown.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select pvtmecod from pv where pvtmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em "
                        "pedido!")},
        {QStringLiteral("select cartmecod from car where cartmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em "
                        "carregamento!")},
        {QStringLiteral("select cxmvtmecod from cxmv where cxmvtmecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em "
                        "Movimento de Caixa!")}};
    configuracao.SQLBusca =
        QStringLiteral("select tmecod, tmedes from tme where tmedes like :0 order by tmedes");
    configuracao.CampoFocoBusca = QStringLiteral("tmedes");
    configuracao.TituloListagem = QStringLiteral("Motivos de Exclusão");
    configuracao.SQLListagem = QStringLiteral("select tmecod, tmedes from tme order by tmedes");
    Configura(dm->QTmex, dm->DSTmex, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Motivo"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    LabelTmeDes = new TLabel(QStringLiteral("Descrição"), TabSheet1);
    LabelTmeDes->SetName(QStringLiteral("LabelTmeDes"));
    grade->addWidget(LabelTmeDes, 0, 0);
    DBEditTmeDes = new TDBEdit(TabSheet1);
    DBEditTmeDes->SetName(QStringLiteral("DBEditTmeDes"));
    DBEditTmeDes->SetDataSource(dm->DSTmex);
    DBEditTmeDes->SetDataField(QStringLiteral("tmedes"));
    DBEditTmeDes->SetMaxLength(40);
    DBEditTmeDes->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditTmeDes, 0, 1);
    DBRadioGroupUtilidade = new TDBRadioGroup(TabSheet1);
    DBRadioGroupUtilidade->SetName(QStringLiteral("DBRadioGroupUtilidade"));
    DBRadioGroupUtilidade->SetCaption(QStringLiteral("Utilidade"));
    DBRadioGroupUtilidade->Items().Add(QStringLiteral("Pedido"));
    DBRadioGroupUtilidade->Items().Add(QStringLiteral("Carregamento"));
    DBRadioGroupUtilidade->Items().Add(QStringLiteral("Movimento de Caixa"));
    // Values pair with Items by position, so both lists must keep the same order: choosing the
    // second item, Carregamento, stores C in tmettme, and the third, Movimento de Caixa, stores L.
    DBRadioGroupUtilidade->Values().Add(QStringLiteral("P"));
    DBRadioGroupUtilidade->Values().Add(QStringLiteral("C"));
    DBRadioGroupUtilidade->Values().Add(QStringLiteral("L"));
    DBRadioGroupUtilidade->SetDataSource(dm->DSTmex);
    DBRadioGroupUtilidade->SetDataField(QStringLiteral("tmettme"));
    grade->addWidget(DBRadioGroupUtilidade, 1, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    // No key filter is chained here; capitals come from SetCharCase above.
    TCompCtrl::Cria(DBEditTmeDes);
}

TFormTmex::~TFormTmex() = default;
