/*
 * Keeps two datasets in step for a screen that edits a party together with one of its roles:
 * QueryPar holds the par row and papel_ the role row. A screen calls DefinePapel first, builds the
 * party query from NovaQueryParceiro through the field groups to ConcluiQueryParceiro, creates its
 * controls and ends with LigaPapel, which hooks the events. After that the events do the work: the
 * party's before-post hands over a callback that posts the role row, a cancel on one row is
 * carried to the other, and state changes of the role refresh the buttons.
 */
#include "registrations/FormPapelParceiro.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include "core/controls/UtilTela.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFormPapelParceiro::TFormPapelParceiro(QWidget *parent) : TFormBase(parent) {}

TFormPapelParceiro::~TFormPapelParceiro() = default;

// Has to run before ConfiguracaoPapel, which copies the source and the code column, and before
// LigaPapel, which hooks events through both pointers without testing them.
void TFormPapelParceiro::DefinePapel(TQuery *papel, TDataSource *fontePapel,
                                     const QString &campoCodigo)
{
    papel_ = papel;
    fontePapel_ = fontePapel;
    campoCodigo_ = campoCodigo;
}

TConfiguracaoCadastro TFormPapelParceiro::ConfiguracaoPapel(const QString &titulo, int ajuda) const
{
    TConfiguracaoCadastro c;
    c.Fonte = fontePapel_;
    c.Titulo = titulo;
    c.ContextoAjuda = ajuda;
    c.LigaCodigo = false; // the party's after-scroll shows the code
    c.CampoChave = campoCodigo_;
    return c;
}

void TFormPapelParceiro::NovaQueryParceiro(int pagina)
{
    // Set before the first CampoParceiro call, which reads it for each field it creates. Assigned
    // any later, parcod would be created with the previous page number.
    paginaParceiro_ = pagina;
    QueryPar = NovaQueryCadastro(this, QStringLiteral("QueryPar"),
                                 QStringLiteral("select * from par where parcod = :0"));
    CampoParceiro("parcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
}

TField &TFormPapelParceiro::CampoParceiro(const char *nome, TFieldType tipo, int tamanho,
                                          const QString &rotulo)
{
    return NovoCampo(QueryPar, nome, tipo, tamanho, rotulo, paginaParceiro_);
}

void TFormPapelParceiro::CamposNomeParceiro(const QString &nome, const QString &apelido,
                                            const QString &documento)
{
    CampoParceiro("pardes", ftString, 80, nome).SetRequired(true);
    CampoParceiro("parfan", ftString, 80, apelido).SetRequired(true);
    CampoParceiro("parcnpjcpf", ftString, 18, documento).SetRequired(true);
}

// Only the RG number follows `obrigatorio`; the issuer, state and date are created without a
// required flag in either case.
void TFormPapelParceiro::CamposRGParceiro(bool obrigatorio)
{
    CampoParceiro("parrg", ftString, 254, QStringLiteral("RG")).SetRequired(obrigatorio);
    NovosCampos(QueryPar, paginaParceiro_,
                {{"parrgorg", ftString, 254, "Orgao.Emi"},
                 {"parrguf", ftString, 254, "UF de emi."},
                 {"parrgdemi", ftDate, 0, "Dt. Emissão"}});
}

void TFormPapelParceiro::CamposEnderecoParceiro(const QString &municipio)
{
    NovosCampos(QueryPar, paginaParceiro_,
                {{"parrua", ftString, 60, "Endereço"}, {"parbai", ftString, 60, "Bairro"}});
    // The mask gives 8 digits, a point and a hyphen, 10 characters in all, which is exactly the
    // size of the field. The 1 after the first semicolon keeps the point and hyphen in the stored
    // value, so 01310100 is held as 01.310-100.
    CampoParceiro("parcep", ftString, 10, QStringLiteral("C.E.P"))
        .SetEditMask(QStringLiteral("99.999\\-999;1;_"));
    CampoParceiro("parmuncod", ftInteger, 0, municipio).SetRequired(true);
}

void TFormPapelParceiro::CamposContatoParceiro()
{
    NovosCampos(QueryPar, paginaParceiro_,
                {{"pardddfone", ftString, 3, "DDD Fone"},
                 {"parfone", ftString, 15, "Fone"},
                 {"pardddfax", ftString, 3, "DDD Fax"},
                 {"parfax", ftString, 15, "Fax"},
                 {"pardddcel", ftString, 3, "DDD Celular"},
                 {"parcel", ftString, 15, "Celular"},
                 {"paremail", ftString, 50, "e-mail"},
                 {"parwww", ftString, 50, "www"}});
}

void TFormPapelParceiro::CamposSituacaoParceiro()
{
    NovosCampos(QueryPar, paginaParceiro_,
                {{"pardcad", ftDate, 0, "Data de Cadastro"},
                 {"pardua", ftDate, 0, "Data da Ultima Alteração"},
                 {"parsit", ftString, 1, "Situação"}});
}

void TFormPapelParceiro::CamposPessoaParceiro(const QString &documento)
{
    CamposNomeParceiro(QStringLiteral("Descrição"), QStringLiteral("Apelido"), documento);
    CamposRGParceiro(true);
    CamposEnderecoParceiro(QStringLiteral("Cidade"));
    CamposContatoParceiro();
    CamposSituacaoParceiro();
    // The birthday is kept as three separate integers for day, month and year, not as a date. They
    // and parim have empty labels, so a screen showing them has to supply its own captions.
    NovosCampos(QueryPar, paginaParceiro_,
                {{"parierg", ftString, 20, "I.E./R.G."},
                 {"par_inscr_produtor", ftString, 50, "Inscr. Produtor"},
                 {"pardianasc", ftInteger, 0, ""},
                 {"parmesnasc", ftInteger, 0, ""},
                 {"paranonasc", ftInteger, 0, ""},
                 {"parim", ftString, 254, ""}});
}

// DsPar is null until this runs, so edits bound to it, such as those of CriaNomeEApelido, have to
// be created afterwards. Fields belong before this call.
void TFormPapelParceiro::ConcluiQueryParceiro()
{
    DsPar = ConcluiQueryCadastro(this, QueryPar, USPar, QStringLiteral("USPar"),
                                 QStringLiteral("DsPar"));
}

QVBoxLayout *TFormPapelParceiro::CriaColuna()
{
    // This installs the layout on the client widget, and a Qt widget takes only one, so call
    // CriaColuna once per screen.
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);
    return coluna;
}

void TFormPapelParceiro::CriaPaginas(QVBoxLayout *coluna)
{
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // The stretch of 1 gives the pages the spare height, while the code panel above keeps its own.
    coluna->addWidget(PageControl1, 1);
}

// CriaPaginas has to come first, as PageControl1 is null until then.
TTabSheet *TFormPapelParceiro::NovaPagina(const QString &titulo, const QString &nome)
{
    TTabSheet *pagina = PageControl1->AddPage(titulo);
    pagina->SetName(nome);
    return pagina;
}

void TFormPapelParceiro::CriaNomeEApelido(QWidget *pai)
{
    DBEditParDes = NovoDBEdit(pai, "DBEditParDes", DsPar, "pardes", 80);
    DBEditParDes->SetCharCase(ecUpperCase);
    DBEditParFan = NovoDBEdit(pai, "DBEditParFan", DsPar, "parfan", 80);
    DBEditParFan->SetCharCase(ecUpperCase);
}

void TFormPapelParceiro::LinhaMunicipio(QWidget *pai, QGridLayout *g, int &l, const QString &rotulo,
                                        const char *nomeEdit, TDataSource *fonte, const char *campo,
                                        const QString &prefixo, int colunas, TDBEdit *&codigo,
                                        TSpeedButton *&lista, TEdit *&nome, TEdit *&uf)
{
    // Returns a QByteArray by value, so the constData() pointers below last only until the end of
    // the call they are passed to. Keeping one in a variable would leave it dangling. With the
    // prefix "Cob" the names become bbCobMun, EditCobMunDes and EditCobMunUF.
    auto nomeDe = [&prefixo](const char *antes, const char *depois) {
        return (QString::fromLatin1(antes) + prefixo + QString::fromLatin1(depois)).toLatin1();
    };
    // No focus colours of its own: its lookup takes the edit's enter and exit.
    codigo = NovoDBEdit(pai, nomeEdit, fonte, campo, 7, 80, false);
    lista = NovoBotaoLista(pai, nomeDe("bb", "Mun").constData(),
                           QStringLiteral("Listagem de Municípios"));
    nome = NovaDescricao(pai, nomeDe("Edit", "MunDes").constData());
    uf = NovaDescricao(pai, nomeDe("Edit", "MunUF").constData());
    uf->setMaximumWidth(40);
    g->addWidget(new TLabel(rotulo, pai), l, 0);
    // The label above uses `l` unchanged and the increment comes only here, so both land on the
    // same row and the caller gets the next free one: entering with 3 fills row 3 and leaves `l`
    // at 4.
    g->addLayout(LinhaControles({codigo, lista, nome, uf}), l++, 1, 1, colunas);
}

// Call it last in the construction of a screen: it reads QueryPar, DsPar, papel_, the pages and
// DBEditParCNPJCPF as they stand at that moment.
void TFormPapelParceiro::LigaPapel(std::initializer_list<TLookupPapel> lookups,
                                   TTabSheet *paginaNovo,
                                   std::function<void()> aoMudarEstadoDocumento)
{
    paginaNovo_ = paginaNovo;
    Cadastro()->DefinePaginas(PageControl1);

    // MontaSQLLookup is virtual and is reached when a lookup asks for its statement, so the
    // screen's own version answers although the hook is made in the base.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    for (const TLookupPapel &l : lookups) {
        TCriadorLookup::Create(l.Codigo, l.Descricoes, l.Lista, sql);
        // Each lookup needs a list button, because AtualizaBotoes calls SetEnabled on every entry
        // without testing for null.
        listas_.append(l.Lista);
    }

    tbNovo->OnClick = {this, &TFormPapelParceiro::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPapelParceiro::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPapelParceiro::tbGravarClick};
    tbExcluir->OnClick = {this, [this](QObject *s) { tbExcluirClick(s); }};

    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    QueryPar->AfterScroll = {this, [this](TDataSet &d) { QueryParAfterScroll(d); }};
    QueryPar->AfterCancel = {this, [this](TDataSet &d) { QueryParAfterCancel(d); }};
    LigaDocumentoParceiro(this, QueryPar, DsPar, papel_, DBEditParCNPJCPF, false,
                          std::move(aoMudarEstadoDocumento));
    papel_->OnNewRecord = {this, [this](TDataSet &d) { PapelNovoRegistro(d); }};
    papel_->BeforePost = {this, [this](TDataSet &d) { PapelAntesDePostar(d); }};
    papel_->AfterScroll = {this, [this](TDataSet &d) { PapelAposRolar(d); }};
    // The party's edit is cancelled first, then the screen's hook runs, and the buttons are
    // refreshed last so that they show the final state of both rows. The party's cancel comes back
    // through QueryParAfterCancel, when the role row has already left its edit.
    papel_->AfterCancel = {this, [this](TDataSet &d) {
                               AposCancelarPapel(this, d, QueryPar);
                               PapelCancelado(d);
                               AtualizaBotoes();
                           }};
    papel_->AfterDelete = {this, [this](TDataSet &d) {
                               AplicaExclusaoCadastro(*fontePapel_, d,
                                                      [this] { AtualizaBotoes(); });
                           }};
    fontePapel_->OnStateChange = {this, [this](QObject *) { PapelMudouEstado(); }};
}

// An override that does more should still call AtualizaBotoes, otherwise the toolbar and list
// buttons stop following the role's state.
void TFormPapelParceiro::PapelMudouEstado()
{
    AtualizaBotoes();
}

void TFormPapelParceiro::AtualizaBotoes()
{
    Cadastro()->AtualizaToolbar();
    const bool editando = EditandoOuInserindo(papel_);
    for (TSpeedButton *b : std::as_const(listas_))
        b->SetEnabled(editando);
}

Variant TFormPapelParceiro::CodigoPapel(const TDataSet &dataSet) const
{
    // An empty dataset has no row to read, so 0 stands for "no party"; tbNovoClick gives the same
    // 0 to a party not yet saved.
    return dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(campoCodigo_).Value();
}

void TFormPapelParceiro::tbNovoClick(QObject *)
{
    // A row can only be inserted in an open dataset, and the role query may still be closed when
    // "Novo" is pressed.
    if (!papel_->Active())
        papel_->Open();
    QueryPar->Insert();
    // Exactly one of the two tests on inserePapelAntes_ inserts the role row. With the default
    // false, PapelNovoRegistro runs when the party already has code 0 and status "A"; with true it
    // runs before they are set.
    if (inserePapelAntes_)
        papel_->Insert();
    TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
    // Cleared after the Insert, because QueryParAfterScroll applies a mask whenever it runs. A new
    // document may be a CPF of 11 digits or a CNPJ of 14, so no single mask fits yet.
    documento.SetEditMask(QString());
    QueryPar->FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    QueryPar->FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
    if (!inserePapelAntes_)
        papel_->Insert();
    PageControl1->SetActivePage(paginaNovo_);
    DBEditParCNPJCPF->SetFocus();
}

void TFormPapelParceiro::tbAlterarClick(QObject *)
{
    AlteraParceiroEPapel(QueryPar, papel_);
}

void TFormPapelParceiro::tbGravarClick(QObject *)
{
    TGravacaoParceiro g;
    g.Parceiro = QueryPar;
    g.Papel = papel_;
    g.CampoCodigoPapel = campoCodigo_;
    g.SQLLookup = [this](QObject *s, int tipo, QString &texto) { MontaSQLLookup(s, tipo, texto); };
    g.AposGravar = [this] { AtualizaBotoes(); };
    g.Paginas = PageControl1;
    // Called once the common values are filled in, so a screen's override can read or replace them
    // before the save starts.
    CompletaGravacao(g);
    GravaParceiroComPapel(this, g);
}

void TFormPapelParceiro::tbExcluirClick(QObject *)
{
    ExcluiPapelParceiro(this, QueryPar);
}

// Posting the party is what posts the role row. The test inside the callback keeps Post away from
// a role row that is not being edited, for instance when only the party changed.
void TFormPapelParceiro::QueryParBeforePost(TDataSet &dataSet)
{
    PreparaGravacaoParceiro(dataSet, DsPar, [this] {
        if (EditandoOuInserindo(papel_))
            papel_->Post();
    });
}

void TFormPapelParceiro::QueryParAfterScroll(TDataSet &dataSet)
{
    // Done again on each scroll, since one party may carry a CPF and the next a CNPJ.
    AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigoPainel(this, &dataSet);
}

void TFormPapelParceiro::QueryParAfterCancel(TDataSet &)
{
    CancelaEdicao(papel_);
}
