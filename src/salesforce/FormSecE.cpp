/*
 * Edits the sections of company departments on a dataset that belongs to DMComp, not to this form.
 * The constructor describes the registration in a TConfiguracaoCadastro, hands it to a
 * TControladorCadastro, builds the fields and binds the data module; FormCreate then adds the
 * department lookup. Afterwards the form follows the dataset: a change of state locks or frees the
 * department controls, and a move to another row refreshes the department's name. Saving and
 * deleting first run a check here and then go to the controller through Cadastro().
 */
#include "salesforce/FormSecE.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMComp.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormSecE> FormSecE;

namespace {

constexpr int AjudaSecoes = 26;

TQuery *Secoes()
{
    return DMComp->QuerySecE;
}

TDataSource *FonteSecoes()
{
    return DMComp->DsSecE;
}

// Looks for an employee by department and section together, since a section code alone doesn't
// identify a section; one match is enough to refuse the deletion.
const QString SQLSecaoEmUso = QStringLiteral(
    "select funsececod from fun where funsecedepecod= :0 and funsececod= :1 limit 1");

} // namespace

TFormSecE::TFormSecE(QWidget *parent) : TFormCadastroDMComp(parent)
{
    // The screen edits the main data module's datasets; the program creates that module
    // before any screen.
    if (!DMComp)
        throw Exception(QStringLiteral("Módulo de dados principal não criado."));

    setObjectName(QStringLiteral("FormSecE"));
    SetCaption(QStringLiteral("Manutenção de Seções de Empresas"));
    SetKeyPreview(true);
    resize(560, 220);

    TConfiguracaoCadastro c;
    c.Fonte = FonteSecoes();
    c.Titulo = QStringLiteral("Seções da Empresa");
    c.DicaListagem = QStringLiteral("Listagem de Seções da Empresa");
    c.ContextoAjuda = AjudaSecoes;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.Gravacao = gvAplicacao;
    c.CampoDescricao = QStringLiteral("secedes");
    c.ObjetoExclusao = QStringLiteral("a Seção da Empresa");
    c.ExclusaoMostraFalha = false;
    c.SQLBusca = QStringLiteral("select secedepecod,sececod,secedes from sece where secedes like "
                                ":0 order by secedes");
    c.CampoFocoBusca = QStringLiteral("secedes");
    c.LimitarBusca = false;
    c.TituloListagem = QStringLiteral("Seções da Empresa");
    c.SQLListagem = QStringLiteral("select sececod,secedes from sece order by secedes");
    new TControladorCadastro(this, c);

    MontaTela();

    // These handlers put the form's own checks in front of the controller's Grava and Exclui;
    // wiring the buttons straight to the controller would skip them.
    tbGravar->OnClick = {this, [this](QObject *) { tbGravarClick(); }};
    tbExcluir->OnClick = {this, [this](QObject *) { tbExcluirClick(); }};

    // Comes after MontaTela because the dataset events lead to FonteStateChange and
    // DataSetAfterScroll, which use controls created there.
    LigaDataModule(Secoes(), FonteSecoes());
}

void TFormSecE::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);
    auto *grade = new QGridLayout;
    coluna->addLayout(grade);
    coluna->addStretch(1);

    LabelDepE = new TLabel(QStringLiteral("Departamento"), Cliente());
    LabelDepE->SetName(QStringLiteral("LabelDepE"));
    DBEditDepECod = new TDBEdit(Cliente());
    DBEditDepECod->SetName(QStringLiteral("DBEditDepECod"));
    DBEditDepECod->SetDataSource(FonteSecoes());
    DBEditDepECod->SetDataField(QStringLiteral("secedepecod"));
    DBEditDepECod->setMaximumWidth(70);
    bbDepE = new TBitBtn(Cliente());
    bbDepE->SetName(QStringLiteral("bbDepE"));
    bbDepE->setText(QStringLiteral("..."));
    bbDepE->SetHint(QStringLiteral("Listagem de Departamentos da Empresa"));
    bbDepE->SetTabStop(false);
    bbDepE->setMaximumWidth(28);
    EditDepEDes = new TEdit(Cliente());
    EditDepEDes->SetName(QStringLiteral("EditDepEDes"));
    EditDepEDes->SetReadOnly(true);
    EditDepEDes->SetTabStop(false);
    auto *linhaDepE = new QHBoxLayout;
    linhaDepE->addWidget(DBEditDepECod);
    linhaDepE->addWidget(bbDepE);
    linhaDepE->addWidget(EditDepEDes, 1);
    grade->addWidget(LabelDepE, 0, 0);
    grade->addLayout(linhaDepE, 0, 1);

    LabelDesc = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDesc->SetName(QStringLiteral("LabelDesc"));
    DBEditDesc = new TDBEdit(Cliente());
    DBEditDesc->SetName(QStringLiteral("DBEditDesc"));
    DBEditDesc->SetDataSource(FonteSecoes());
    DBEditDesc->SetDataField(QStringLiteral("secedes"));
    DBEditDesc->SetMaxLength(40);
    DBEditDesc->SetCharCase(ecUpperCase);
    grade->addWidget(LabelDesc, 1, 0);
    grade->addWidget(DBEditDesc, 1, 1);
    grade->setColumnStretch(1, 1);

    TCompCtrl::Cria(DBEditDesc);
}

void TFormSecE::FormCreate(QObject *sender)
{
    TFormCadastroDMComp::FormCreate(sender);
    lookupDepE_ = TCriadorLookup::Create(
        DBEditDepECod, {EditDepEDes}, bbDepE,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    lookupDepE_->DefinirFonteListagem(DMComp->DsDepE);
    FonteStateChange();
}

// Serves the lookup, the check before saving and the name shown on each scroll. Kind 1 takes an
// exact code in :0 and gives the name; kind 2 takes a name pattern in :0 and gives the list.
// Another kind leaves sql as it came.
void TFormSecE::MontaSQLLookup(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select depedes from depe where depecod = :0");
    else if (tipo == 2)
        sql = QStringLiteral("select depecod,depedes from depe where depedes like :0 order by "
                             "depedes");
}

void TFormSecE::FonteStateChange()
{
    TFormCadastroDMComp::FonteStateChange();
    // A section stays in its department: the department is chosen only for a new one.
    const TDataSetState estado = Secoes()->State();
    // While a row is edited the code can't be typed over and the button is off; on insertion both
    // are usable.
    DBEditDepECod->SetReadOnly(estado == dsEdit);
    bbDepE->SetEnabled(estado == dsInsert);
}

void TFormSecE::DataSetAfterScroll(TDataSet &dataSet)
{
    TFormCadastroDMComp::DataSetAfterScroll(dataSet);
    MostraDescricaoDepartamento();
}

void TFormSecE::MostraDescricaoDepartamento()
{
    const TField &departamento = Secoes()->FieldByName(QStringLiteral("secedepecod"));
    QString descricao;
    // A null code, as on a row not yet filled in, skips the query and leaves descricao empty,
    // which clears the name of the row shown before.
    if (!departamento.IsNull()) {
        QString sql;
        MontaSQLLookup(this, 1, sql);
        descricao = VarToStr(RetornaValorSQL(sql, departamento.Value()));
    }
    EditDepEDes->SetText(descricao);
}

void TFormSecE::tbGravarClick()
{
    try {
        // Saving can be triggered while the cursor is still in the department code, before leaving
        // the field has checked it, so the code is checked here; an exception shows its message
        // and nothing is saved.
        if (QApplication::focusWidget() == DBEditDepECod)
            ValidaCodigoExistente(DBEditDepECod, [this](QObject *s, int tipo, QString &sql) {
                MontaSQLLookup(s, tipo, sql);
            });
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return;
    }
    Cadastro()->Grava();
}

void TFormSecE::tbExcluirClick()
{
    TQuery *secoes = Secoes();
    // Deletes a stored row only: a closed or empty dataset, or a row being inserted or edited,
    // ends here without a message.
    if (!secoes->Active() || secoes->IsEmpty() || secoes->State() != dsBrowse)
        return;
    // Department first, section second, to match :0 and :1 in SQLSecaoEmUso. For section 2 of
    // department 5 the pair is (5, 2), so an employee in section 2 of department 6 doesn't block
    // the deletion.
    const Variant chave = VarArrayOf({secoes->FieldByName(QStringLiteral("secedepecod")).Value(),
                                      secoes->FieldByName(QStringLiteral("sececod")).Value()});
    if (ExisteRegistroSQL(SQLSecaoEmUso, chave)) {
        MostraMensagem(QStringLiteral("Exclusão Rejeitada. Seção da Empresa está sendo utilizada "
                                      "em Funcionários!"),
                       MENS_INFORMACAO);
        return;
    }
    Cadastro()->Exclui();
}
