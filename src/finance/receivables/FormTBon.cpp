/*
 * Builds the maintenance screen for bonus types on the simple-table base form, using the finance
 * data module's query and source. The constructor configures the base first, then creates the
 * bound controls, attaches the account lookup and finally wraps the source's state event. That
 * event drives the account button, while SQLConta supplies the statements the lookup runs.
 */
#include "finance/receivables/FormTBon.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"

#include <QGridLayout>
#include <QHBoxLayout>

QPointer<TFormTBon> FormTBon;

TFormTBon::TFormTBon(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTBon"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Bônus"));
    resize(600, 260);
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Bônus");
    configuracao.ContextoAjuda = 73;
    configuracao.CampoChave = QStringLiteral("tboncod");
    configuracao.CampoDescricao = QStringLiteral("tbondes");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Bônus");
    // The probe looks for one purchase bonus that uses the type, and limit 1 is enough because
    // mere existence decides. The text beside it is the refusal for that case.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select pctbonpccod from pctbon where pctbontboncod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Bonificação está sendo utilizado em "
                        "Bônus!")}};
    configuracao.SQLBusca =
        QStringLiteral("select tboncod, tbondes from tbon where tbondes like :0 order by tbondes");
    configuracao.CampoFocoBusca = QStringLiteral("tbondes");
    configuracao.TituloListagem = QStringLiteral("Tipos de Bônus");
    configuracao.SQLListagem = QStringLiteral("select tboncod,tbondes from tbon order by tbondes");
    Configura(dm->QueryTBon, dm->DsTBon, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Tipo de Bônus"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), dm->DsTBon, "tbondes", 40);
    DBCheckBoxPP = new TDBCheckBox(TabSheet1);
    DBCheckBoxPP->setObjectName(QStringLiteral("DBCheckBoxPP"));
    DBCheckBoxPP->SetCaption(QStringLiteral("Precificação"));
    // The column stores the letters S and N, so both values must be given for the box to translate
    // the field in each direction.
    DBCheckBoxPP->SetValueChecked(QStringLiteral("S"));
    DBCheckBoxPP->SetValueUnchecked(QStringLiteral("N"));
    DBCheckBoxPP->SetDataSource(dm->DsTBon);
    DBCheckBoxPP->SetDataField(QStringLiteral("tbonpp"));
    grade->addWidget(DBCheckBoxPP, 1, 1, Qt::AlignLeft);
    DBEditConta = EditRegistro(TabSheet1, grade, 2, "DBEditConta", QStringLiteral("Conta"),
                               dm->DsTBon, "tbon_conta_id", 9, false, false);
    DBEditConta->setMaximumWidth(90);
    auto *linhaConta = new QHBoxLayout;
    bbConta = new TSpeedButton(TabSheet1);
    bbConta->SetName(QStringLiteral("bbConta"));
    bbConta->setText(QStringLiteral("..."));
    // Starts disabled because the state handler below runs only when the source's state changes.
    bbConta->setEnabled(false);
    EditContaDes = new TEdit(TabSheet1);
    EditContaDes->SetName(QStringLiteral("EditContaDes"));
    EditContaDes->SetReadOnly(true);
    linhaConta->addWidget(bbConta);
    linhaConta->addWidget(EditContaDes, 1);
    grade->addLayout(linhaConta, 2, 2);
    grade->setColumnStretch(2, 1);
    grade->setRowStretch(3, 1);
    // The lookup ties the code edit, the description and the button together, so all three must
    // exist before this call.
    TCriadorLookup::CreateComDataSet(DBEditConta, {EditContaDes}, bbConta, dm->QueryTBon,
                                     &TFormTBon::SQLConta);

    // The account's description follows the row (the data module's after-scroll); the list
    // button only while editing.
    auto estado = dm->DsTBon->OnStateChange;
    // The previous handler is kept and called first, because assigning the event replaces it and
    // whatever was attached earlier would stop running. The button is then enabled for an edit or
    // an insert and disabled in the other states, browsing included.
    dm->DsTBon->OnStateChange = {this, [this, estado](QObject *sender) {
                                     if (estado)
                                         estado(sender);
                                     const TDataSetState s = Dados()->State();
                                     bbConta->setEnabled(s == dsEdit || s == dsInsert);
                                 }};
}

TFormTBon::~TFormTBon() = default;

// Kind 1 finds the description of one code, kind 2 lists accounts by description, and another kind
// leaves sql untouched. Both skip inactive accounts, so typing an inactive code finds nothing
// either. The listing also joins the group, so an account without a matching group can be found by
// code but is not listed.
void TFormTBon::SQLConta(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select conta_descricao from conta where conta_id=:0 and "
                             "conta_status<>'I'");
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id,conta_descricao,conta_codigo,gc_descricao from "
                             "conta join grupo_conta on conta_gc_id=gc_id where conta_descricao "
                             "like :0 and conta_status<>'I' order by conta_descricao");
}
