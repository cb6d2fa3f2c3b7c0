/*
 * Builds the municipality maintenance screen on the common registration form and ties its fields
 * to the states of EstadoCRUD1. The constructor first hands over the search and listing
 * configuration, then lays out one page of data-bound fields, adds the state lookup and finally
 * connects the two state handlers. One handler decides what can be edited in each state, the other
 * refreshes the state's name for the current record. CriaModulo supplies the data module that
 * DMMun returns with its own type.
 */
#include "crm/FormMun.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "crm/DMMun.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormMun> FormMun;

TFormMun::TFormMun(QWidget *parent)
    : TFormCadastroCRM(QStringLiteral("FormMun"), QStringLiteral("Manutenção de Municípios"),
                       parent)
{
    TConfiguracaoCadastro c;
    c.PainelCodigo = pcNenhum;
    c.DicaListagem = QStringLiteral("Listagem de Municípios");
    c.CampoDescricao = QStringLiteral("mundes");
    c.ObjetoExclusao = QStringLiteral("o Município");
    // The search text is bound to :0 and compared with like, so how much it matches depends on the
    // wildcards in the bound value.
    c.SQLBusca = QStringLiteral("select muncod,mundes,munufsigla,muncodibge from mun "
                                "where mundes like :0 order by mundes");
    c.CampoFocoBusca = QStringLiteral("mundes");
    c.TituloListagem = QStringLiteral("Municípios");
    c.SQLListagem = QStringLiteral("select muncod,mundes,munufsigla from mun order by mundes");
    MontaCadastro(*this, c);

    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabSheetMunicipios = PageControl1->AddPage(QStringLiteral("Municípios"));
    TabSheetMunicipios->SetName(QStringLiteral("TabSheetMunicipios"));
    QGridLayout *grade = Grade(TabSheetMunicipios);

    DBEditMunCod = CampoChave(QStringLiteral("DBEditMunCod"), QStringLiteral("muncod"));
    DBEditMunDes = CampoLinha(QStringLiteral("DBEditMunDes"), QStringLiteral("Descrição"),
                              QStringLiteral("mundes"), 0);
    DBEditUF = CampoLinha(QStringLiteral("DBEditUF"), QStringLiteral("UF"),
                          QStringLiteral("munufsigla"), 50);
    DBEditUF->SetMaxLength(2);
    bbUF = new TSpeedButton(TabSheetMunicipios);
    bbUF->SetName(QStringLiteral("bbUF"));
    bbUF->SetCaption(QStringLiteral("..."));
    bbUF->SetHint(QStringLiteral("Listagem de UF"));
    // linha_ - 1 is the row of the UF field just placed; the button and the name go beside it, in
    // columns 2 and 3. Both must be added before the next CampoLinha call, which takes a row of
    // its own.
    grade->addWidget(bbUF, linha_ - 1, 2);
    EditUFDes = new TEdit(TabSheetMunicipios);
    EditUFDes->SetName(QStringLiteral("EditUFDes"));
    // Display only: the name comes from the lookup or from the change of record, so it takes no
    // typing and is skipped by Tab.
    EditUFDes->SetReadOnly(true);
    EditUFDes->SetTabStop(false);
    EditUFDes->SetColor(clInfoBk);
    grade->addWidget(EditUFDes, linha_ - 1, 3);
    DBEditMunCodIBGE = CampoLinha(QStringLiteral("DBEditMunCodIBGE"), QStringLiteral("IBGE"),
                                  QStringLiteral("muncodibge"), 110);
    DBEditMunCodIBGE->SetMaxLength(10);

    TCompCtrl::Cria(DBEditMunDes)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditUF)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditMunCodIBGE)->AceitarNumeros();

    // The lookup is keyed by the abbreviation, the value stored in munufsigla; the description
    // goes to EditUFDes and is not saved with the municipality.
    TCriadorSQL *estados = TCriadorSQL::Create(QStringLiteral("uf"), QStringLiteral("ufsigla"),
                                               QStringLiteral("ufdes as descricao"), this);
    TCriadorLookup::Create(DBEditUF, {EditUFDes}, bbUF, estados->Callback());

    // Connected after the controls exist, because both handlers use them.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Called by hand to give the button and the IBGE field their consultation settings before a
    // first change of state arrives.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormMun::~TFormMun() = default;

TDMMun *TFormMun::DMMun()
{
    // The cast is unchecked and relies on CriaModulo creating a TDMMun; the two must change
    // together.
    return static_cast<TDMMun *>(Modulo());
}

TDMCadastroCRM *TFormMun::CriaModulo()
{
    return new TDMMun(this);
}

void TFormMun::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Choosing a state writes into the record, so the list button works only during insertion or
    // alteration.
    bbUF->SetEnabled(estado == tetInsercao || estado == tetAlteracao);
    // The IBGE code is the key: typed once, when the municipality is new.
    DBEditMunCodIBGE->SetReadOnly(estado != tetInsercao);
}

void TFormMun::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // The record holds only the abbreviation, so the name is read from uf each time the current
    // record changes.
    PreencheControlesSQL(QStringLiteral("select ufdes from uf where ufsigla = :0"),
                         dataSet.FieldByName(QStringLiteral("munufsigla")).Value(), {EditUFDes});
}
