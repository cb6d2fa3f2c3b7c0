/*
 * Maintains the register of fiscal printers on top of the shared registration form. ModeloMaqECF
 * describes the table, its key and its listings; the form supplies the record query, the fields
 * and the controls, and brings in the model in FormCreate. The company is stored as a code alone,
 * so its name is fetched separately: by the lookup when the user chooses one and by the scroll
 * handler when a record is shown.
 */
#include "pos/FormMaqECF.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>

QPointer<TFormMaqECF> FormMaqECF;

void ModeloMaqECF::Configurar()
{
    SetNomeTabela(QStringLiteral("maq_ecf"));
    SetNomesChave(QStringLiteral("maq_ecf_id"));
    SetNomeSequencia(QStringLiteral("seq_maq_ecf"));
    SetCampoChave(QStringLiteral("maq_ecf_id"));
    // The serial number stands as the record's description, so the list and the search below go by
    // maq_ecf_fab and do not show the model.
    SetCampoDescricao(QStringLiteral("maq_ecf_fab"));
    SetDescricaoRegistro(QStringLiteral("a Impressora ECF"));
    SetSQLListagem(
        QStringLiteral("select maq_ecf_id,maq_ecf_fab from maq_ecf order by maq_ecf_fab"));
    SetSQLPesquisa(QStringLiteral("select maq_ecf_id,maq_ecf_fab from maq_ecf where maq_ecf_fab "
                                  "like :0 order by maq_ecf_fab"));
}

TFormMaqECF::TFormMaqECF(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormMaqECF"));
    SetCaption(QStringLiteral("Manutenção de Impressoras ECF"));
    PanelTitulo->SetCaption(QStringLiteral("IMPRESSORAS ECF"));

    // Three pieces of one statement, which loads a single record by its key in :0.
    QueryCadastro->SQL().Add(QStringLiteral("select * "));
    QueryCadastro->SQL().Add(QStringLiteral("from maq_ecf"));
    QueryCadastro->SQL().Add(QStringLiteral("where maq_ecf_id= :0"));
    QueryCadastro->AddField(QStringLiteral("maq_ecf_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("maq_ecf_mod"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Modelo"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("maq_ecf_fab"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Nº Série - Fabricação"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("maq_ecf_cx"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Caixa"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("maq_empparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetRequired(true);

    QWidget *p = CamposCadastro();
    auto *grade = new QGridLayout(p);
    LabelModelo =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelModelo"), QStringLiteral("Modelo"));
    DBEditModelo = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditModelo"),
                                   QStringLiteral("maq_ecf_mod"));
    grade->addWidget(DBEditModelo, 0, 1);
    LabelSerie = CriaRotuloGrade(grade, 1, QStringLiteral("LabelSerie"),
                                 QStringLiteral("Nº Série - Fabricação"));
    DBEditSerie = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditSerie"),
                                  QStringLiteral("maq_ecf_fab"));
    grade->addWidget(DBEditSerie, 1, 1);
    LabelCaixa =
        CriaRotuloGrade(grade, 2, QStringLiteral("LabelCaixa"), QStringLiteral("Caixa do ECF"));
    DBEditCaixa =
        CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditCaixa"), QStringLiteral("maq_ecf_cx"));
    grade->addWidget(DBEditCaixa, 2, 1, Qt::AlignLeft);
    LabelEmpresa =
        CriaRotuloGrade(grade, 3, QStringLiteral("LabelEmpresa"), QStringLiteral("Empresa"));
    DBEdit25 = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEdit25"),
                               QStringLiteral("maq_empparcod"), 8);
    bbEmp = CriaBotaoLista(p, QStringLiteral("bbEmp"), QStringLiteral("Listagem de Empresas"));
    EditEmpDes = CriaEditDescricao(p, QStringLiteral("EditEmpDes"));
    PoeLinhaCodigo(grade, 3, DBEdit25, bbEmp, nullptr, EditEmpDes);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);

    TCompCtrl::Cria(DBEditModelo)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditSerie)->AceitarMaiusculas();
    // The field is text although the edit is set to accept numbers, so a value such as "01" keeps
    // its leading zero.
    TCompCtrl::Cria(DBEditCaixa)->AceitarNumeros();
    // The edit and the button share one lookup; ELookUP supplies its SQL, and EditEmpDes is the
    // edit given for the name.
    TCriadorLookup::Create(DBEdit25, {EditEmpDes}, bbEmp,
                           [this](QObject *s, int tipo, QString &sql) { ELookUP(s, tipo, sql); });
}

TFormMaqECF::~TFormMaqECF() = default;

void TFormMaqECF::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    // Set after the base class's own creation step; the model is given DsCadastro, the source the
    // edits are bound to.
    DefineModelo(ModeloBase::Criar<ModeloMaqECF>(DsCadastro));
}

void TFormMaqECF::ELookUP(QObject *sender, int tipo, QString &sql) const
{
    // For any other sender sql is left untouched.
    if (sender != DBEdit25 && sender != bbEmp)
        return;
    // Type 1 takes a code and returns one name; the other types search by name and return code and
    // name. With type 1 and :0 = 5, the answer is the name of company 5. The join on emp keeps out
    // rows of par that are not companies.
    sql = tipo == 1 ? QStringLiteral("select pardes from emp join par on parcod=empparcod where "
                                     "empparcod=:0")
                    : QStringLiteral("select parcod,pardes from emp join par on "
                                     "parcod=empparcod where pardes like :0 order by pardes");
}

void TFormMaqECF::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const TDataSetState estado = QueryCadastro->State();
    // Outside edit and insert the list button is off, so a company cannot be picked from it for a
    // record that is merely being viewed.
    bbEmp->SetEnabled(estado == dsEdit || estado == dsInsert);
}

void TFormMaqECF::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    // The name is read through the stored row, not from the company code in the edit. An empty
    // dataset has no key to look up, and the text is cleared so that the previous record's company
    // does not linger.
    EditEmpDes->SetText(
        dataSet.IsEmpty()
            ? QString()
            : RetornaValorSQL(QStringLiteral("Select (select pardes from par where parcod = "
                                             "maq_empparcod ) from maq_ecf where maq_ecf_id=:0"),
                              dataSet.FieldByName(QStringLiteral("maq_ecf_id")).Value())
                  .AsString());
}
