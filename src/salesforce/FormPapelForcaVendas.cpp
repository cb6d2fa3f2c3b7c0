/*
 * Builds a registration screen for a sales role out of a description (desenho_) that supplies the
 * table, the columns, the statements, the titles and the optional controls. Two datasets work
 * together: QueryPar holds the party and QueryPapel the role, whose code is the party's code.
 * Scrolling the role reloads the descriptions and reopens the party with that code; a new role
 * takes its code from the party. The Papel methods, MontaSQLLookup and CompletaGravacao supply
 * what differs from the general handling of parties in TFormPapelParceiro.
 */
#include "salesforce/FormPapelForcaVendas.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr int AjudaPapelForcaVendas = 58;

} // namespace

// The steps depend on each other: CriaCampos creates the query and source that DefinePapel
// receives, the configuration is completed before the controller is built from it, and MontaTela
// creates the controls that LigaPapel and LigaLinksParceiro connect.
TFormPapelForcaVendas::TFormPapelForcaVendas(const TDesenhoPapelForcaVendas &desenho,
                                             QWidget *parent)
    : TFormPapelParceiro(parent), desenho_(desenho)
{
    setObjectName(desenho_.NomeTela);
    SetCaption(desenho_.Titulo);
    SetKeyPreview(true);
    resize(760, 600);

    CriaCampos();
    DefinePapel(QueryPapel, DsPapel, QString::fromLatin1(desenho_.CampoCodigo));
    TConfiguracaoCadastro c = ConfiguracaoPapel(desenho_.Banner, AjudaPapelForcaVendas);
    c.TituloListagem = desenho_.TituloListagem;
    c.SQLListagem = desenho_.SQLListagem;
    c.VerificacoesExclusao = desenho_.VerificacoesExclusao;
    c.ObjetoExclusao = desenho_.ObjetoExclusao;
    new TControladorCadastro(this, c);

    MontaTela();
    // Each entry ties a code field to the descriptions it fills and to its list button. The
    // statements for both come from MontaSQLLookup, which tells them apart by the code field.
    LigaPapel({{DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun}, {DBEditCRCod, {EditCRDes}, bbCR}},
              TabSheetDados);
    tbBuscar->OnClick = {this, &TFormPapelForcaVendas::tbBuscarClick};
    if (desenho_.DescricoesComMunicipio) {
        // The party's scroll fills the descriptions too.
        QueryPar->AfterScroll = {this, [this](TDataSet &d) {
                                     QueryParAfterScroll(d);
                                     // While the party is being edited the descriptions are left
                                     // alone: reading them again by the role's code would replace
                                     // the ones that go with the codes just typed.
                                     if (!EditandoOuInserindo(QueryPar))
                                         MostraDescricoes(CodigoPapel(*QueryPapel));
                                 }};
    }
    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    // Opens the party with code 0, before any role is chosen; PapelAposRolar reopens it with a
    // role's code later.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
    PageControl1->SetActivePageIndex(0);
}

TFormPapelForcaVendas::~TFormPapelForcaVendas() = default;

// Declares the fields of both datasets. Those of the party have to be added between
// NovaQueryParceiro and ConcluiQueryParceiro, and the role's two before ConcluiQueryCadastro.
void TFormPapelForcaVendas::CriaCampos()
{
    NovaQueryParceiro(0);
    CamposNomeParceiro(QStringLiteral("Razão / Nome"), QStringLiteral("Fantasia"),
                       QStringLiteral("C.N.P.J./C.P.F."));
    CamposRGParceiro(false);
    CamposEnderecoParceiro(QStringLiteral("Município"));
    CamposContatoParceiro();
    CamposSituacaoParceiro();
    NovosCampos(QueryPar, 0,
                {{"parierg", ftString, 20, "I.E./R.G."},
                 {"par_inscr_produtor", ftString, 50, "Inscr. Produtor"},
                 {"pardianasc", ftInteger, 0, ""},
                 {"parmesnasc", ftInteger, 0, ""},
                 {"paranonasc", ftInteger, 0, ""},
                 {"parim", ftString, 254, ""}});
    ConcluiQueryParceiro();

    QueryPapel = NovaQueryCadastro(this, desenho_.NomeQuery, desenho_.SQLPapel);
    NovoCampo(QueryPapel, desenho_.CampoCodigo, ftInteger, 0, QStringLiteral("Código"));
    NovoCampo(QueryPapel, desenho_.CampoCategoria, ftInteger, 0, QStringLiteral("Categoria"));
    // The delete statement is filled from the description, with the key column used twice: table t
    // and column c give "delete from t where c = :OLD_c". The OLD_ prefix asks for the value the
    // key had when the row was read.
    DsPapel =
        ConcluiQueryCadastro(this, QueryPapel, USPapel, desenho_.NomeUpdate, desenho_.NomeFonte,
                             QStringLiteral("delete from %1 where %2 = :OLD_%2")
                                 .arg(desenho_.Tabela, QString::fromLatin1(desenho_.CampoCodigo)));
}

// Lays the page out on a grid of four columns, where l is the current row. The last control of a
// row advances it, so optional rows can be left out without leaving gaps or renumbering the rest.
void TFormPapelForcaVendas::MontaTela()
{
    QVBoxLayout *coluna = CriaColuna();
    CriaPaginas(coluna);
    TabSheetDados = NovaPagina(QStringLiteral("Dados"), QStringLiteral("TabSheetDados"));
    QWidget *p = TabSheetDados;
    auto *g = new QGridLayout(p);
    const auto rotulo = [p](const QString &texto) { return new TLabel(texto, p); };
    int l = 0;
    CriaNomeEApelido(p);
    g->addWidget(rotulo(QStringLiteral("Razão / Nome")), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);
    // CriaNomeEApelido creates this edit whether or not the screen uses it. Unused, it has to be
    // hidden, since a child outside the layout would otherwise show at the page's corner.
    DBEditParFan->setVisible(desenho_.EditFantasia);
    if (desenho_.EditFantasia) {
        g->addWidget(rotulo(QStringLiteral("Fantasia")), l, 0);
        g->addWidget(DBEditParFan, l++, 1, 1, 3);
    }
    DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
    DBEditParCNPJCPF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaDocumentoParceiro(key); };
    g->addWidget(rotulo(QStringLiteral("C.N.P.J./C.P.F.")), l, 0);
    g->addWidget(DBEditParCNPJCPF, l++, 1);
    auto *grupoRG = new TGroupBox(p);
    grupoRG->SetName(QStringLiteral("GroupBoxRG"));
    grupoRG->SetCaption(QStringLiteral("Dados RG "));
    grupoRG->setLayout(
        LinhaControles({new TLabel(QStringLiteral("RG"), grupoRG),
                        NovoDBEdit(grupoRG, "DBEditParRG", DsPar, "parrg", 20, 140),
                        new TLabel(QStringLiteral("Orgao.Emi"), grupoRG),
                        NovoDBEdit(grupoRG, "DBEditParRGOrg", DsPar, "parrgorg", 20, 80),
                        new TLabel(QStringLiteral("UF de emi."), grupoRG),
                        NovoDBEdit(grupoRG, "DBEditParRGUF", DsPar, "parrguf", 2, 40),
                        new TLabel(QStringLiteral("Dt. Emissão"), grupoRG),
                        NovoDBEdit(grupoRG, "DBEditParRGDEmi", DsPar, "parrgdemi", 10, 100)}));
    g->addWidget(grupoRG, l++, 0, 1, 4);
    g->addWidget(rotulo(QStringLiteral("Endereço")), l, 0);
    g->addWidget(NovoDBEdit(p, "DBEditParRua", DsPar, "parrua", 60), l, 1);
    g->addWidget(rotulo(QStringLiteral("Bairro")), l, 2);
    g->addWidget(NovoDBEdit(p, "DBEditParBai", DsPar, "parbai", 60), l++, 3);
    LinhaMunicipio(p, g, l, QStringLiteral("Município"), "DBEditParMunCod", DsPar, "parmuncod",
                   QString(), 3, DBEditParMunCod, bbMun, EditMunDes, EditMunUF);
    g->addWidget(rotulo(QStringLiteral("C.E.P")), l, 0);
    g->addWidget(NovoDBEdit(p, "DBEditParCEP", DsPar, "parcep", 10, 110), l++, 1);
    // Adds an area code and number pair at the current row without advancing it, which is how Fone
    // (column 0) and Fax (column 2) share one row. The row is captured by reference, so each ++l
    // between the calls takes effect.
    const auto telefone = [&](const QString &titulo, const char *ddd, const char *campoDDD,
                              const char *numero, const char *campo, int coluna) {
        TDBEdit *e = NovoDBEdit(p, ddd, DsPar, campoDDD, 3, 40);
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
        g->addWidget(rotulo(titulo), l, coluna);
        g->addLayout(LinhaControles({e, NovoDBEdit(p, numero, DsPar, campo, 15, 130)}), l,
                     coluna + 1);
    };
    telefone(QStringLiteral("Fone"), "DBEditParDDDFone", "pardddfone", "DBEditParFone", "parfone",
             0);
    telefone(QStringLiteral("Fax"), "DBEditParDDDFax", "pardddfax", "DBEditParFax", "parfax", 2);
    ++l;
    telefone(QStringLiteral("Celular"), "DBEditParDDDCel", "pardddcel", "DBEditParCel", "parcel",
             0);
    ++l;
    DBEditParEmail = NovoDBEdit(p, "DBEditParEmail", DsPar, "paremail", 50);
    DBEditParEmail->SetCharCase(ecLowerCase);
    g->addWidget(rotulo(QStringLiteral("e-mail")), l, 0);
    g->addWidget(DBEditParEmail, l++, 1, 1, 3);
    if (desenho_.EditWWW) {
        DBEditParWWW = NovoDBEdit(p, "DBEditParWWW", DsPar, "parwww", 50);
        g->addWidget(rotulo(QStringLiteral("www")), l, 0);
        g->addWidget(DBEditParWWW, l++, 1, 1, 3);
    }
    // Bound to the role's source, unlike the edits above: the category is a column of the role's
    // table and not of the party.
    DBEditCRCod = NovoDBEdit(p, "DBEditCRCod", DsPapel, desenho_.CampoCategoria, 6, 80);
    bbCR = NovoBotaoLista(p, "bbCR", QStringLiteral("Listagem de Categorias"));
    EditCRDes = NovaDescricao(p, "EditCRDes");
    g->addWidget(rotulo(QStringLiteral("Categoria")), l, 0);
    g->addLayout(LinhaControles({DBEditCRCod, bbCR, EditCRDes}), l++, 1, 1, 3);
    g->addWidget(NovaSituacaoParceiro(p, DsPar), l++, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // By now l is one past the last row used, so the stretch goes to an empty row that takes the
    // spare height and keeps the controls together at the top.
    g->setRowStretch(l, 1);
}

// Kind 1 finds the descriptions of a typed code, kind 2 lists the choices. The columns of the
// first follow the description edits given to LigaPapel: name then state for the municipality,
// name alone for the category. Other kinds and senders leave sql untouched.
void TFormPapelForcaVendas::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEditParMunCod)
        sql = codigo ? QStringLiteral("select mundes,munufsigla from mun where muncod=:0")
                     : desenho_.SQLListaMunicipio;
    else if (sender == DBEditCRCod)
        sql = codigo ? QStringLiteral("select crdes from cr where crcod=:0")
                     : QStringLiteral("select crcod,crdes from cr where crdes like :0 order by "
                                      "crdes");
}

void TFormPapelForcaVendas::tbBuscarClick(QObject *)
{
    PesquisaRegistro(desenho_.SQLBusca, DsPapel, QueryPar->FindField(QStringLiteral("parcnpjcpf")),
                     true);
}

// Gives the new role the code of the party, which links the two records, so QueryPar must already
// be on the right party with its parcod filled. The descriptions still show the previous record
// and are cleared.
void TFormPapelForcaVendas::PapelNovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QString::fromLatin1(desenho_.CampoCodigo))
        .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    for (TEdit *e : {EditMunDes, EditMunUF, EditCRDes})
        e->SetText(QString());
}

// Runs before each post of the role, passing on the table and key column that the description
// names, so the same code serves every role.
void TFormPapelForcaVendas::PapelAntesDePostar(TDataSet &)
{
    MontaComandosGravacao(DsPapel, desenho_.Tabela,
                          Variant(QString::fromLatin1(desenho_.CampoCodigo)));
}

// The flag decides whether three edits or only the category's are filled, so SQLDescricoes has to
// return its columns to suit: name, state and category, or category alone.
void TFormPapelForcaVendas::MostraDescricoes(const Variant &codigo)
{
    if (desenho_.DescricoesComMunicipio)
        CarregaControlesSQL(desenho_.SQLDescricoes, codigo, {EditMunDes, EditMunUF, EditCRDes});
    else
        CarregaControlesSQL(desenho_.SQLDescricoes, codigo, {EditCRDes});
}

// Keeps the party in step with the role: the code of the row just reached serves both the
// descriptions and the reopening of QueryPar.
void TFormPapelForcaVendas::PapelAposRolar(TDataSet &dataSet)
{
    const Variant codigo = CodigoPapel(dataSet);
    MostraDescricoes(codigo);
    ReabreParceiro(QueryPar, codigo);
}

// Cancelling may leave typed codes with their descriptions on screen, so both are loaded again as
// if the row had just been reached.
void TFormPapelForcaVendas::PapelCancelado(TDataSet &dataSet)
{
    PapelAposRolar(dataSet);
}

void TFormPapelForcaVendas::CompletaGravacao(TGravacaoParceiro &g)
{
    // The trade name is the name, whatever was typed.
    g.AntesDeGravar = [this] {
        // A field can only be set while its dataset is being edited or inserted, so a save that
        // changes just the role leaves the party's names as they are. With pardes "ABC" and parfan
        // "X" in an edited party, "ABC" is stored in both.
        if (EditandoOuInserindo(QueryPar))
            QueryPar->FieldByName(QStringLiteral("parfan"))
                .SetValue(QueryPar->FieldByName(QStringLiteral("pardes")).Value());
        return true;
    };
}
