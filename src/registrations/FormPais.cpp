/*
 * Builds the country screen on the CRUD base, with fields bound to its own data module and a
 * continent lookup whose statements come from a TCriadorSQL. State changes switch the continent
 * button, and record changes refill the continent description, which is bound to no field. Saving
 * goes through the inherited controller with failures shown to the user, while deletion first
 * checks that no partner refers to the country.
 */
#include "registrations/FormPais.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMPais.h"

#include <QGridLayout>

QPointer<TFormPais> FormPais;

TFormPais::TFormPais(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormPais"));
    SetCaption(QStringLiteral("Manutenção de Países"));
    SetHelpContext(21);
    SetKeyPreview(true);
    resize(600, 280);

    TConfiguracaoCadastro c;
    c.DicaListagem = QStringLiteral("Listagem de Países");
    c.PainelCodigo = pcNenhum;
    c.SQLBusca =
        QStringLiteral("select paiscod,paisdes from pais where paisdes like :0 order by paisdes");
    c.CampoFocoBusca = QStringLiteral("paisdes");
    c.TituloListagem = QStringLiteral("Países");
    c.SQLListagem = QStringLiteral("select paiscod,paisdes from pais order by paisdes");
    MontaCadastro(*this, c);
    // Set after MontaCadastro so that saving and deleting run through this form's handlers, which
    // add the error display and the partner check.
    tbGravar->OnClick = {this, &TFormPais::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormPais::tbExcluirClick};

    TDataSource *fonte = ObtemDataSource();
    QWidget *p = Cliente();
    auto *grade = new QGridLayout(p);
    int linha = 0;
    // Adds one labelled edit per call and moves linha on, so the order of the calls is the order
    // on screen. The label's name drops the first six characters of the edit's name, DBEdit:
    // DBEditPaisCod gives LabelPaisCod. Names passed here must therefore keep that prefix.
    auto campo = [&](const QString &nome, const QString &rotulo, const QString &coluna,
                     int largura) {
        auto *label = new TLabel(rotulo, p);
        label->SetName(QStringLiteral("Label") + nome.mid(6));
        grade->addWidget(label, linha, 0);
        auto *edit = new TDBEdit(p);
        edit->SetName(nome);
        edit->SetDataSource(fonte);
        edit->SetDataField(coluna);
        if (largura > 0) {
            edit->setMaximumWidth(largura);
            grade->addWidget(edit, linha, 1, Qt::AlignLeft);
        } else {
            // Without a width limit the edit spans columns 1 to 3, which the continent line below
            // uses for the code, the button and the description.
            grade->addWidget(edit, linha, 1, 1, 3);
        }
        ++linha;
        return edit;
    };
    DBEditPaisCod = campo(QStringLiteral("DBEditPaisCod"), QStringLiteral("Código"),
                          QStringLiteral("paiscod"), 80);
    DBEditPaisCod->SetReadOnly(true);
    DBEditPaisCod->SetTabStop(false);
    DBEditPaisDes = campo(QStringLiteral("DBEditPaisDes"), QStringLiteral("Descrição"),
                          QStringLiteral("paisdes"), 0);
    DBEditPaisCodIBGE = campo(QStringLiteral("DBEditPaisCodIBGE"), QStringLiteral("Cob IBGE"),
                              QStringLiteral("paiscodibge"), 80);
    DBEditPaisCodIBGE->SetMaxLength(5);
    DBEditPaisPop = campo(QStringLiteral("DBEditPaisPop"), QStringLiteral("População"),
                          QStringLiteral("paispop"), 140);
    DBEditPaisMoe = campo(QStringLiteral("DBEditPaisMoe"), QStringLiteral("Moeda"),
                          QStringLiteral("paismoe"), 0);

    // Laid out by hand because this line needs three controls. After five calls to campo, linha is
    // 5, so the continent sits in row 5 and the stretch further down goes to the empty row 6.
    auto *labelCont = new TLabel(QStringLiteral("Continente"), p);
    labelCont->SetName(QStringLiteral("LabelCont"));
    grade->addWidget(labelCont, linha, 0);
    DBEditCont = new TDBEdit(p);
    DBEditCont->SetName(QStringLiteral("DBEditCont"));
    DBEditCont->SetDataSource(fonte);
    DBEditCont->SetDataField(QStringLiteral("paiscontcod"));
    DBEditCont->setMaximumWidth(60);
    grade->addWidget(DBEditCont, linha, 1);
    bbCont = new TSpeedButton(p);
    bbCont->SetName(QStringLiteral("bbCont"));
    bbCont->SetCaption(QStringLiteral("..."));
    bbCont->SetHint(QStringLiteral("Listagem de Continentes"));
    grade->addWidget(bbCont, linha, 2);
    EditContDes = new TEdit(p);
    EditContDes->SetName(QStringLiteral("EditContDes"));
    // Display only: the text comes from the lookup or from the record change, so typing and Tab
    // are kept away from it.
    EditContDes->SetReadOnly(true);
    EditContDes->SetTabStop(false);
    EditContDes->SetColor(clInfoBk);
    grade->addWidget(EditContDes, linha, 3);
    grade->setColumnStretch(3, 1);
    grade->setRowStretch(linha + 1, 1);

    TCompCtrl::Cria(DBEditPaisDes)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditPaisMoe)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditPaisCodIBGE)->AceitarNumeros();
    TCompCtrl::Cria(DBEditPaisPop)->AceitarNumeros();

    // Describes the continent table by its name, key and description column, so this form needs no
    // statement builder of its own for the lookup.
    TCriadorSQL *continentes =
        TCriadorSQL::Create(QStringLiteral("cont"), QStringLiteral("contcod"),
                            QStringLiteral("contdes as descricao"), this);
    TCriadorLookup::Create(DBEditCont, {EditContDes}, bbCont, continentes->Callback());

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };

    // Called by hand because the button has not been disabled so far and no state change has to
    // occur before the user sees the screen; it starts in consultation, with the button off.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormPais::~TFormPais() = default;

// Built on the first call and reused afterwards, so the edits and the delete handler work on the
// same QPais.
TDataSource *TFormPais::ObtemDataSource()
{
    if (!dmPais_)
        dmPais_ = new TDMPais(this);
    return dmPais_->DsPais;
}

void TFormPais::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // The list opens just for inserting or altering; in other states a choice would have no row in
    // edit to go into.
    bbCont->SetEnabled(estado == tetInsercao || estado == tetAlteracao);
}

void TFormPais::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // The continent is found through the stored pais row, not through the code in the edit, so it
    // shows what was last saved for this paiscod.
    PreencheControlesSQL(QStringLiteral("Select contdes from cont      join pais on contcod = "
                                        "paiscontcod where paiscod=:0"),
                         dataSet.FieldByName(QStringLiteral("paiscod")).Value(), {EditContDes});
}

void TFormPais::tbGravarClick(QObject *)
{
    // The handlers run from the particular to the general: EAbort ends quietly, a dataset
    // exception gets its own display, and the rest show their text. With Exception first, the more
    // specific handlers would not be reached.
    try {
        Controle()->Gravar();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

// The partner check comes before the confirmation, so the user is not asked to confirm a deletion
// that would then be refused. If a row in par has parpaiscod equal to this paiscod, the warning is
// shown and the method ends there.
void TFormPais::tbExcluirClick(QObject *)
{
    const Variant codigo = dmPais_->QPais->FieldByName(QStringLiteral("paiscod")).Value();
    if (ExisteRegistroSQL(QStringLiteral("select parpaiscod from par where parpaiscod = :0"),
                          codigo)) {
        MostraMensagem(
            QStringLiteral("Não é possivel excluir um País que esta sendo usado em um PARCEIRO."),
            MENS_ADVERTENCIA);
        return;
    }
    // The description is passed along with the source and the words for the object, giving the
    // confirmation a name to show beside the code-free text.
    ExcluiComConfirmacao(dmPais_->DsPais,
                         dmPais_->QPais->FieldByName(QStringLiteral("paisdes")).AsString(),
                         QStringLiteral("o País"));
}
