/*
 * Builds a single-page registration form for the reasons an invoice is returned. The constructor
 * describes the table to the base form, passing the query and source of the finance module, and
 * then binds three controls to that same source. Saving, deleting and the toolbar state are left
 * to the base form and its controller.
 */
#include "registrations/FormTDVNF.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMFin.h"

#include <QGridLayout>

QPointer<TFormTDVNF> FormTDVNF;

TFormTDVNF::TFormTDVNF(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTDVNF"));
    SetCaption(QStringLiteral("Motivos de Devolução de Nota Fiscal"));
    resize(620, 260);

    // The dataset and its source belong to the module; the form merely points to them.
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Devolução");
    configuracao.ContextoAjuda = 76;
    configuracao.AjudaNoBotao = false;
    configuracao.CampoChave = QStringLiteral("tdvnf_id");
    configuracao.CampoDescricao = QStringLiteral("tdvnf_descricao");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Devolução");
    // The delete is refused when an invoice row carries this key in nfmotivdevolnfcod; one hit is
    // enough, hence limit 1.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select nfmotivdevolnfcod from nf where nfmotivdevolnfcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Nota "
                        "Fiscal!")}};
    configuracao.SQLBusca =
        QStringLiteral("select tdvnf_id, tdvnf_descricao from tdvnf where tdvnf_descricao like "
                       ":0 order by tdvnf_descricao");
    configuracao.CampoFocoBusca = QStringLiteral("tdvnf_descricao");
    configuracao.TituloListagem = QStringLiteral("Tipos de Devolução");
    configuracao.SQLListagem =
        QStringLiteral("select tdvnf_id, tdvnf_descricao from tdvnf order by tdvnf_descricao");
    // Configura takes the configuration by value, so it has to be complete at this point; later
    // changes to the local variable would have no effect.
    Configura(dm->QueryTDVNF, dm->DsTDVNF, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Motivos de Devolução"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    LabelDescricao = new TLabel(QStringLiteral("Descrição"), TabSheet1);
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    grade->addWidget(LabelDescricao, 0, 0);
    DBEditDescricao = new TDBEdit(TabSheet1);
    DBEditDescricao->SetName(QStringLiteral("DBEditDescricao"));
    DBEditDescricao->SetDataSource(dm->DsTDVNF);
    DBEditDescricao->SetDataField(QStringLiteral("tdvnf_descricao"));
    DBEditDescricao->SetMaxLength(254);
    DBEditDescricao->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditDescricao, 0, 1);
    LabelPenalidade = new TLabel(QStringLiteral("% Penalidade"), TabSheet1);
    LabelPenalidade->SetName(QStringLiteral("LabelPenalidade"));
    grade->addWidget(LabelPenalidade, 1, 0);
    DBEditPenalidade = new TDBEdit(TabSheet1);
    DBEditPenalidade->SetName(QStringLiteral("DBEditPenalidade"));
    DBEditPenalidade->SetDataSource(dm->DsTDVNF);
    DBEditPenalidade->SetDataField(QStringLiteral("tdvnf_penalidade"));
    DBEditPenalidade->setMaximumWidth(100);
    grade->addWidget(DBEditPenalidade, 1, 1, Qt::AlignLeft);
    DBCheckBoxTrataAvaria = new TDBCheckBox(TabSheet1);
    DBCheckBoxTrataAvaria->setObjectName(QStringLiteral("DBCheckBoxTrataAvaria"));
    DBCheckBoxTrataAvaria->SetCaption(QStringLiteral("Trata avarias"));
    // The column stores the letters S and N, not a boolean, so a query on it has to compare with
    // these.
    DBCheckBoxTrataAvaria->SetValueChecked(QStringLiteral("S"));
    DBCheckBoxTrataAvaria->SetValueUnchecked(QStringLiteral("N"));
    DBCheckBoxTrataAvaria->SetDataSource(dm->DsTDVNF);
    DBCheckBoxTrataAvaria->SetDataField(QStringLiteral("tdvnf_trataavaria"));
    grade->addWidget(DBCheckBoxTrataAvaria, 2, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    // Row 3 holds no control; it takes the spare height so that rows 0 to 2 stay at the top.
    grade->setRowStretch(3, 1);
    TCompCtrl::Cria(DBEditDescricao);
    // Lets the penalty be typed with a fraction, not just as a whole percentage.
    TCompCtrl::Cria(DBEditPenalidade)->AceitarDecimal();
}

TFormTDVNF::~TFormTDVNF() = default;
