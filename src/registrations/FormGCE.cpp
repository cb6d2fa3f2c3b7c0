/*
 * Builds the screen that ties an employee to a product category, with the days of sale and the
 * planned margin of that pair. The constructor sets up the standard buttons, takes the data source
 * from the form's own TDMGCE, lays out the controls bound to it, attaches the code lookups and
 * last hooks the two EstadoCRUD1 events. From then on the handlers follow the data: a change of
 * state locks or unlocks the category code and the list buttons, and a change of row refills the
 * descriptions with one query. The search is limited to the session's company.
 */
#include "registrations/FormGCE.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMGCE.h"

#include <QGridLayout>
#include <QHBoxLayout>

QPointer<TFormGCE> FormGCE;

namespace {

// The statements of a code lookup: kind 1 the descriptions by code, kind 2 the listing.
TSQLLookupEvent Consultas(const QString &porCodigo, const QString &listagem)
{
    // Both texts are captured by value, so the event can outlive the strings it was built from.
    // The sender is ignored because each code field gets its own pair of statements, and a kind
    // other than 1 or 2 leaves sql untouched.
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = listagem;
    };
}

} // namespace

TFormGCE::TFormGCE(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormGCE"));
    SetCaption(QStringLiteral("Manutenção de Gerentes de Categorias"));
    SetKeyPreview(true);
    resize(640, 260);

    TConfiguracaoCadastro c;
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcBuscar | bcListagem | bcAjuda | bcSair;
    c.DicaListagem = QStringLiteral("Listagem de Gerentes de Categorias");
    c.PainelCodigo = pcNenhum;
    c.TituloListagem = QStringLiteral("Gerentes de Categorias");
    c.SQLListagem = QStringLiteral("select gcefunparcod,pardes from gce,par where "
                                   "gcefunparcod=parcod order by pardes");
    MontaCadastro(*this, c);
    // Assigned after MontaCadastro, so this handler is the one that stays on the button.
    tbBuscar->OnClick = {this, &TFormGCE::tbBuscarClick};

    // Must come before the dbedit lambda, which copies this pointer; it is also the call that
    // makes sure dmGCE_ exists for tbBuscarClick.
    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    auto rotulo = [this, grade](const char *nome, const QString &texto, int linha) {
        auto *l = new TLabel(texto, Cliente());
        l->SetName(QString::fromLatin1(nome));
        grade->addWidget(l, linha, 0);
        return l;
    };
    auto dbedit = [this, fonte](const char *nome, const char *campo, int tamanho) {
        auto *e = new TDBEdit(Cliente());
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(campo));
        // A size of 0 means no limit is set here, and the control keeps its default.
        if (tamanho > 0)
            e->SetMaxLength(tamanho);
        e->setMaximumWidth(90);
        return e;
    };
    auto descricao = [this](const char *nome) {
        return CriaEditDescricao(Cliente(), QString::fromLatin1(nome));
    };
    auto botaoLista = [this](const char *nome, const QString &hint) {
        auto *b = new TBitBtn(QStringLiteral("..."), Cliente());
        b->SetName(QString::fromLatin1(nome));
        b->SetHint(hint);
        // Kept out of the tab order, so Tab goes from one field to the next without stopping at
        // the button.
        b->SetTabStop(false);
        b->setMaximumWidth(30);
        return b;
    };
    // Puts one row in column 1 of the grid. The button and the description are optional: without a
    // description a stretch takes the spare width and keeps the field at the left, as in the two
    // number rows.
    auto linha = [grade](int numero, QWidget *codigo, QWidget *botao, QWidget *texto) {
        auto *caixa = new QHBoxLayout;
        caixa->addWidget(codigo);
        if (botao)
            caixa->addWidget(botao);
        if (texto)
            caixa->addWidget(texto, 1);
        else
            caixa->addStretch(1);
        grade->addLayout(caixa, numero, 1);
    };

    LabelFun = rotulo("LabelFun", QStringLiteral("Funcionário"), 0);
    DBEdit6 = dbedit("DBEdit6", "gcefunparcod", 0);
    bbFun = botaoLista("bbFun", QStringLiteral("Listagem de Funcionários"));
    EditGCEDes = descricao("EditGCEDes");
    linha(0, DBEdit6, bbFun, EditGCEDes);

    LabelCat = rotulo("LabelCat", QStringLiteral("Categoria"), 1);
    DBEdit3 = dbedit("DBEdit3", "gcecatcod", 0);
    bbCat = botaoLista("bbCat", QStringLiteral("Listagem de Categorias dos Produtos"));
    EditCatDes = descricao("EditCatDes");
    linha(1, DBEdit3, bbCat, EditCatDes);

    // Section and department have no code field or button of their own: they follow from the
    // category, and its lookup and the row change handler fill them.
    LabelSecP = rotulo("LabelSecP", QStringLiteral("Seção"), 2);
    EditSecPDes = descricao("EditSecPDes");
    grade->addWidget(EditSecPDes, 2, 1);
    LabelDepP = rotulo("LabelDepP", QStringLiteral("Departamento"), 3);
    EditDepPDes = descricao("EditDepPDes");
    grade->addWidget(EditDepPDes, 3, 1);

    LabelDias = rotulo("LabelDias", QStringLiteral("Dias de Venda"), 4);
    // Four characters at most, so with digits alone the largest entry is 9999.
    DBEdit4 = dbedit("DBEdit4", "gceddvcat", 4);
    linha(4, DBEdit4, nullptr, nullptr);
    LabelMargem = rotulo("LabelMargem", QStringLiteral("Margem Prevista"), 5);
    DBEdit5 = dbedit("DBEdit5", "gcemgprevcat", 0);
    linha(5, DBEdit5, nullptr, nullptr);
    grade->setColumnStretch(1, 1);
    // Row 6 holds nothing; it absorbs the spare height so that rows 0 to 5 stay together at the
    // top.
    grade->setRowStretch(6, 1);

    TCompCtrl::Cria(DBEdit4)->AceitarNumeros();
    TCompCtrl::Cria(DBEdit5)->AceitarDecimal();
    // The join with fun limits both statements to people registered as employees: a code that
    // exists in par but not in fun finds no description.
    TCriadorLookup::Create(
        DBEdit6, {EditGCEDes}, bbFun,
        Consultas(QStringLiteral("select pardes from par,fun where parcod = funparcod and "
                                 "funparcod = :0"),
                  QStringLiteral("select funparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                 "fun,par where (funparcod=parcod) and (pardes like :0) order "
                                 "by pardes")));
    // The columns of the first statement match the controls by position: catdes, secpdes, deppdes
    // go to EditCatDes, EditSecPDes, EditDepPDes. Changing the order of one list means changing
    // the other.
    TCriadorLookup::Create(
        DBEdit3, {EditCatDes, EditSecPDes, EditDepPDes}, bbCat,
        Consultas(QStringLiteral("select catdes,secpdes,deppdes from cat      join secp on "
                                 "catsecpcod=secpcod      join depp on deppcod=secpdeppcod "
                                 "where catcod = :0"),
                  QStringLiteral("select  catcod as codigo,catdes as descricao,secpdes as "
                                 "secao,deppdes as departamento from cat      join secp on "
                                 "catsecpcod=secpcod      join depp on deppcod=secpdeppcod "
                                 "where (catdes like :0) order by catdes")));

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormGCE::~TFormGCE() = default;

TDataSource *TFormGCE::ObtemDataSource()
{
    // Created on first use and then reused, so the constructor and later callers share one data
    // module and one data source. The form is passed as its owner.
    if (!dmGCE_)
        dmGCE_ = new TDMGCE(this);
    return dmGCE_->DsGCE;
}

// The typed name takes the single placeholder :0, which is why the company is joined into the text
// as a number. The company test sits in the first join, so rows of other companies drop out before
// the category, section and department are looked up.
void TFormGCE::tbBuscarClick(QObject *)
{
    // The company code is the session's number, never typed text.
    PesquisaRegistro(
        QStringLiteral("select gcefunparcod, gcecatcod as Cod_Categoria,gceempparcod as "
                       "Empresa, pardes as Nome,catdes as Categoria,deppdes as "
                       "Departamento,secpdes as Secao,gceddvcat as Dias_de_Venda, gcemgprevcat "
                       "as Margem_Prevista from gce join par on gcefunparcod=parcod and "
                       "gceempparcod= ") +
            QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" ") +
            QStringLiteral("join cat on gcecatcod=catcod ") +
            QStringLiteral("join secp on catsecpcod=secpcod ") +
            QStringLiteral("join depp on deppcod=secpdeppcod ") +
            QStringLiteral("where pardes like :0 order by pardes"),
        dmGCE_->DsGCE, dmGCE_->QGCE->FindField(QStringLiteral("gcefunparcod")), true);
}

void TFormGCE::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Any state other than inserting or altering counts as not editing, so a new state added to
    // TEstadoTela would start out locked.
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    bbCat->SetEnabled(editando);
    bbFun->SetEnabled(editando);
    DBEdit3->SetReadOnly(!editando);
}

void TFormGCE::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // The parameters go by position: category in :0, company in :1, employee in :2. The results do
    // too: deppdes, secpdes, catdes, pardes fill the four controls in the order listed, which is
    // not the order used by the category lookup. With null codes the comparisons match nothing and
    // the statement returns no row.
    PreencheControlesSQL(
        QStringLiteral("Select deppdes,secpdes,catdes,pardes From gce join cat on gcecatcod=:0 "
                       "                     and gcecatcod=catcod                      and "
                       "gceempparcod=:1                      and gcefunparcod=:2      join "
                       "secp on catsecpcod=secpcod      join depp on deppcod=secpdeppcod      "
                       "join par on parcod=gcefunparcod"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("gcecatcod")).Value(),
                    dataSet.FieldByName(QStringLiteral("gceempparcod")).Value(),
                    dataSet.FieldByName(QStringLiteral("gcefunparcod")).Value()}),
        {EditDepPDes, EditSecPDes, EditCatDes, EditGCEDes});
}
