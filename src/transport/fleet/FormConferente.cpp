/*
 * Registers a party in the role of conferente, with the party's query and the role's query
 * inserted, altered and saved side by side. The role's query leads: when its record changes,
 * EstadoCRUD1aoMudarDeRegistro reads the descriptions and reopens the party by the same code. The
 * constructor builds a data page and a report page and keeps one SQL event per code edit in
 * lookups_, used both by the lookups and by the check at saving. The data module is made on demand
 * by ObtemDataSource, which has to run before the constructor reads dm_.
 */
#include "transport/fleet/FormConferente.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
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
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMPar.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"
#include "transport/fleet/DMConferente.h"
#include "transport/fleet/RelacaoPessoalFrota.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <tuple>

QPointer<TFormConferente> FormConferente;

TFormConferente::TFormConferente(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormConferente"));
    SetCaption(QStringLiteral("Conferência"));
    SetKeyPreview(true);
    resize(760, 520);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("CONFERÊNCIA [v15.11.19.01]");
    c.DicaListagem = QStringLiteral("Listagem de Conferentes");
    c.PainelCodigo = pcBarra;
    // The join limits the search to parties that have a conferente row. The parameter :0 takes the
    // name pattern, and the first column is the one named in CampoFocoBusca.
    c.SQLBusca = QStringLiteral("select conferenteparcod,pardes as Descrição,parcnpjcpf as CPF "
                                "from par join conferente on conferenteparcod = parcod where "
                                "pardes like :0 order by pardes");
    c.CampoFocoBusca = QStringLiteral("conferenteparcod");
    c.TituloListagem = QStringLiteral("Conferentes");
    c.SQLListagem = QStringLiteral("select parcod,pardes as Descrição from par join conferente on "
                                   "parcod = conferenteparcod order by pardes");
    MontaCadastro(*this, c);
    tbNovo->OnClick = {this, &TFormConferente::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormConferente::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormConferente::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormConferente::tbExcluirClick};

    // ObtemDataSource must have been called by now, while the screen was being assembled; dm_ is
    // null until then.
    TDataSource *par = dm_->DMPar->DsPar;
    TDataSource *conferente = dm_->DsConferente;
    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabSheetConferente = PageControl1->AddPage(QStringLiteral("Conferente"));
    TabSheetConferente->SetName(QStringLiteral("TabSheetConferente"));
    TabSheetRelacao = PageControl1->AddPage(QStringLiteral("Relação"));
    TabSheetRelacao->SetName(QStringLiteral("TabSheetRelacao"));

    QWidget *p = TabSheetConferente;
    auto *g = new QGridLayout(p);
    // Leaves only width and highlight optional. A width of 0 sets no limit, and the code edits
    // that have a lookup pass false for the highlight.
    auto edit = [](QWidget *pai, TDataSource *fonte, const char *nome, const char *campo,
                   int largura = 0, bool destaca = true) {
        return NovoDBEdit(pai, nome, fonte, campo, 0, largura, destaca);
    };
    // The current grid row. The last widget of a row uses l++, so the increment takes effect only
    // after that widget is placed.
    int l = 0;
    DBEditParDes = edit(p, par, "DBEditParDes", "pardes");
    DBEditParDes->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Nome"), p), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);
    DBEditParCNPJCPF = edit(p, par, "DBEditParCNPJCPF", "parcnpjcpf", 160);
    DBEditParCNPJCPF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaDocumentoParceiro(key); };
    g->addWidget(new TLabel(QStringLiteral("C.N.P.J./C.P.F."), p), l, 0);
    g->addWidget(DBEditParCNPJCPF, l++, 1, Qt::AlignLeft);
    TDBEdit *rua = edit(p, par, "DBEditParRua", "parrua");
    TDBEdit *bairro = edit(p, par, "DBEditParBai", "parbai");
    rua->SetCharCase(ecUpperCase);
    bairro->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Endereço"), p), l, 0);
    g->addWidget(rua, l, 1);
    g->addWidget(new TLabel(QStringLiteral("Bairro"), p), l, 2);
    g->addWidget(bairro, l++, 3);
    // Builds code edit, list button and descriptions as one group, storing the first two in the
    // members passed by reference. It does not advance the row, so two groups can share it:
    // Município at column 0 and País at column 2.
    auto lookup = [&](const QString &rotulo, TDataSource *fonte, const char *nome,
                      const char *campo, const char *botao, TDBEdit *&codigo, TSpeedButton *&lista,
                      QList<TEdit *> descricoes, int coluna) {
        codigo = edit(p, fonte, nome, campo, 70, false);
        lista = NovoBotaoLista(p, botao, QStringLiteral("Listagem"));
        QList<QWidget *> linha{codigo, lista};
        for (TEdit *d : descricoes)
            linha << d;
        g->addWidget(new TLabel(rotulo, p), l, coluna);
        g->addLayout(LinhaControles(linha), l, coluna + 1);
    };
    // The descriptions are created before the call, because the list given to lookup copies their
    // pointers at that moment.
    EditMunDes = NovaDescricao(p, "EditMunDes");
    EditMunUF = NovaDescricao(p, "EditMunUF");
    EditMunUF->setMaximumWidth(40);
    lookup(QStringLiteral("Município"), par, "DBEditParMunCod", "parmuncod", "bbMunicipio",
           DBEditParMunCod, bbMunicipio, {EditMunDes, EditMunUF}, 0);
    EditPaisDes = NovaDescricao(p, "EditPaisDes");
    lookup(QStringLiteral("País"), par, "DBEditParPaisCod", "parpaiscod", "bbPais",
           DBEditParPaisCod, bbPais, {EditPaisDes}, 2);
    ++l;
    g->addWidget(new TLabel(QStringLiteral("C.E.P."), p), l, 0);
    g->addWidget(edit(p, par, "DBEditParCEP", "parcep", 110), l, 1, Qt::AlignLeft);
    g->addWidget(new TLabel(QStringLiteral("e-mail"), p), l, 2);
    g->addWidget(edit(p, par, "DBEditParEmail", "paremail"), l++, 3);
    // Switches between 0 and 2, the left and right halves of the grid. Fone goes left and Fax
    // right on row 5, which moves l to 6; Celular then goes left on row 6.
    int coluna = 0;
    for (const auto &[rotulo, ddd, campoDdd, nome, campo] :
         {std::tuple{"Fone", "DBEditParDDDFone", "pardddfone", "DBEditParFone", "parfone"},
          std::tuple{"Fax", "DBEditParDDDFax", "pardddfax", "DBEditParFax", "parfax"},
          std::tuple{"Celular", "DBEditParDDDCel", "pardddcel", "DBEditParCel", "parcel"}}) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), p), l, coluna);
        g->addLayout(
            LinhaControles({edit(p, par, ddd, campoDdd, 40), edit(p, par, nome, campo, 140)}), l,
            coluna + 1);
        coluna = coluna == 0 ? 2 : 0;
        if (coluna == 0)
            ++l;
    }
    // Closes the row that Celular left half filled; without it the RG box would be laid over it.
    ++l;
    auto *rg = new TGroupBox(p);
    rg->SetName(QStringLiteral("GroupBoxRG"));
    rg->SetCaption(QStringLiteral("Dados RG "));
    auto *lrg = new QHBoxLayout(rg);
    // These edits have the group box as parent, not the page. Width 0 leaves the RG number to take
    // the room the other three do not need.
    for (const auto &[nome, campo, rotulo, largura] :
         {std::tuple{"DBEditParRG", "parrg", "RG", 0},
          std::tuple{"DBEditParRGOrg", "parrgorg", "Órg.Emissão", 90},
          std::tuple{"DBEditParRGUF", "parrguf", "UF de Emissão", 40},
          std::tuple{"DBEditParRGDEmi", "parrgdemi", "Dt. Emissão", 100}}) {
        lrg->addWidget(new TLabel(QString::fromUtf8(rotulo), rg));
        lrg->addWidget(edit(rg, par, nome, campo, largura));
    }
    g->addWidget(rg, l++, 0, 1, 4);
    EditCategoriaDes = NovaDescricao(p, "EditCategoriaDes");
    // The category is a field of the role's row, so it is bound to the conferente source, while
    // the other two lookups are bound to the party.
    lookup(QStringLiteral("Categoria"), conferente, "DBEditCategoria", "conferentecrcod",
           "bbCategoria", DBEditCategoria, bbCategoria, {EditCategoriaDes}, 0);
    ++l;
    DBRadioGroupSituacao = NovaSituacaoParceiro(p, par);
    g->addWidget(DBRadioGroupSituacao, l++, 0, 1, 2, Qt::AlignLeft);
    // Row l is the empty one after the last field; giving it the spare height keeps the fields
    // together at the top.
    g->setRowStretch(l, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // Runs after the controls exist, as the tuples copy their pointers. The columns follow the
    // order of the description edits: for mun, mundes goes with EditMunDes and munufsigla with
    // EditMunUF.
    for (const auto &[codigo, descricoes, botao, tabela, chave, campos] :
         {std::tuple{DBEditParMunCod, QList<QWidget *>{EditMunDes, EditMunUF}, bbMunicipio, "mun",
                     "muncod", "mundes as Descricao,munufsigla as UF"},
          std::tuple{DBEditParPaisCod, QList<QWidget *>{EditPaisDes}, bbPais, "pais", "paiscod",
                     "paisdes as Descricao"},
          std::tuple{DBEditCategoria, QList<QWidget *>{EditCategoriaDes}, bbCategoria, "cr",
                     "crcod", "crdes as Descricao"}}) {
        const TSQLLookupEvent sql = TCriadorSQL::Create(QLatin1String(tabela), QLatin1String(chave),
                                                        QLatin1String(campos), this)
                                        ->Callback();
        TCriadorLookup::Create(codigo, descricoes, botao, sql);
        // The same event is kept by edit, so that tbGravarClick can check a code with the SQL its
        // lookup uses.
        lookups_.insert(codigo, sql);
    }

    TRelacaoPessoalFrota::Definicao relacao;
    // The condition 1 = 1 holds for each row and gives the two filters a where clause to extend.
    // The join on cr is an inner one, so a row whose category is not found there is not listed.
    relacao.SQL = [](const QString &situacao, const QString &categoria) {
        return QStringLiteral("select parcod,pardes,parcnpjcpf,parcel,crcod,crdes from conferente "
                              "join par on parcod = conferenteparcod join cr on crcod = "
                              "conferentecrcod where 1 = 1") +
               situacao + categoria + QStringLiteral("order by parcod ");
    };
    relacao.PrefixoExportacao = QStringLiteral("Relacao_de_conferentes ");
    Relacao = new TRelacaoPessoalFrota(TabSheetRelacao, relacao);

    // Takes both queries, since the document typed for a new checker may belong to a party already
    // registered.
    LigaDocumentoParceiro(this, dm_->DMPar->QPar, par, dm_->QueryConferente, DBEditParCNPJCPF);
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Code 0 opens the party's query before any checker is shown; the parameter has to be set
    // before Open.
    dm_->DMPar->QPar->Params()[0].SetAsInteger(0);
    dm_->DMPar->QPar->Open();
    // Called by hand so that the list buttons start out disabled.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormConferente::~TFormConferente() = default;

// Creates the data module at the first call and returns the same source afterwards. It can
// therefore be called while the screen is still being assembled.
TDataSource *TFormConferente::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMConferente(this);
    return dm_->DsConferente;
}

void TFormConferente::tbNovoClick(QObject *)
{
    // The page is brought to the front first, because the focus set at the end cannot go to an
    // edit on a hidden page.
    PageControl1->SetActivePage(TabSheetConferente);
    TQuery *par = dm_->DMPar->QPar;
    // Insert needs an open query.
    if (!par->Active())
        par->Open();
    // Party and role each get a new record, as the save expects the pair.
    par->Insert();
    dm_->QueryConferente->Insert();
    DBEditParCNPJCPF->SetFocus();
}

void TFormConferente::tbAlterarClick(QObject *)
{
    PageControl1->SetActivePage(TabSheetConferente);
    AlteraParceiroEPapel(dm_->DMPar->QPar, dm_->QueryConferente);
}

// Fills in a description of the save; the work is done by the shared routine on the last line,
// which calls these functions back.
void TFormConferente::tbGravarClick(QObject *)
{
    TGravacaoParceiro g;
    g.Parceiro = dm_->DMPar->QPar;
    g.Papel = dm_->QueryConferente;
    g.CampoCodigoPapel = QStringLiteral("conferenteparcod");
    // The focused code edit must hold an existing code.
    g.SQLLookup = [this](QObject *s, int tipo, QString &sql) {
        // An edit without a lookup gives an empty event, and sql is then left as it came.
        // Município, País and Categoria have one.
        if (const TSQLLookupEvent lookup = lookups_.value(s))
            lookup(s, tipo, sql);
    };
    // Runs before anything is stored. The role's BeforePost handler is called directly here, and
    // only if its record is open for editing.
    g.AntesDeGravar = [this] {
        // The checker's own fields first; the trade name is the name.
        if (EditandoOuInserindo(dm_->QueryConferente))
            dm_->QueryConferenteBeforePost(*dm_->QueryConferente);
        TQuery *par = dm_->DMPar->QPar;
        // The party may still be in browse when only the role was changed, and its field can be
        // written only in edit or insert.
        if (!EditandoOuInserindo(par))
            par->Edit();
        par->FieldByName(QStringLiteral("parfan"))
            .SetValue(par->FieldByName(QStringLiteral("pardes")).Value());
        return true;
    };
    // Reads the descriptions and the party again, so the screen shows what was stored.
    g.AposGravar = [this] { EstadoCRUD1aoMudarDeRegistro(*dm_->QueryConferente); };
    g.Paginas = PageControl1;
    GravaParceiroComPapel(this, g);
}

// Ignored when the query is closed or empty, or while a record is being inserted or altered. The
// open test comes first, so the others run on an open query.
void TFormConferente::tbExcluirClick(QObject *)
{
    TQuery *q = dm_->QueryConferente;
    if (!q->Active() || q->IsEmpty() || q->State() != dsBrowse)
        return;
    // The name for the question comes from the party, but the source handed over is the role's, so
    // it is the conferente row that is deleted.
    ExcluiComConfirmacao(dm_->DsConferente,
                         dm_->DMPar->QPar->FieldByName(QStringLiteral("pardes")).AsString(),
                         QStringLiteral("o Conferente"));
}

// The list buttons and the status group are switched here by hand for both insertion and
// alteration.
void TFormConferente::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    for (TSpeedButton *b : {bbMunicipio, bbPais, bbCategoria})
        b->SetEnabled(editando);
    DBRadioGroupSituacao->SetEnabled(editando);
}

void TFormConferente::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // With no row there is no code to read, so 0 stands in, the same code the constructor opens
    // the party with.
    const Variant codigo = dataSet.IsEmpty()
                               ? Variant(0)
                               : dataSet.FieldByName(QStringLiteral("conferenteparcod")).Value();
    // Columns fill the edits by position: paisdes goes to EditPaisDes, mundes to EditMunDes and so
    // on, so both lists must change together. The left joins keep the row when country, town or
    // category is not filled in.
    CarregaControlesSQL(
        QStringLiteral("Select paisdes,mundes,munufsigla,crdes from conferente join par on parcod "
                       "= conferenteparcod and conferenteparcod = :0 left join pais on paiscod = "
                       "parpaiscod left join mun on muncod = parmuncod left join cr on "
                       "conferentecrcod = crcod "),
        codigo, {EditPaisDes, EditMunDes, EditMunUF, EditCategoriaDes});
    // The party follows the role, since conferenteparcod and parcod hold the same code.
    ReabreParceiro(dm_->DMPar->QPar, codigo);
}
