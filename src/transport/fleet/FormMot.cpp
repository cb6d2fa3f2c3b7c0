/*
 * Registers drivers as a party row and a mot row that share one code, with a data page and a
 * report page. CriaCampos makes the queries, MontaTela binds the controls to them and the
 * constructor then hooks the events, an order that matters because each step uses pointers made by
 * the one before. QueryMot leads when moving between records and reopens QueryPar by its code,
 * while in saving the party leads: its BeforePost handler also posts the driver's row.
 * DsMotStateChange keeps the toolbar and the list buttons in step with QueryMot.
 */
#include "transport/fleet/FormMot.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "transport/fleet/RelacaoPessoalFrota.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <tuple>

QPointer<TFormMot> FormMot;

namespace {

// The help topic passed to the controller as ContextoAjuda.
constexpr int AjudaMotorista = 54;

} // namespace

TFormMot::TFormMot(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMot"));
    SetCaption(QStringLiteral("Manutenção de Motoristas"));
    SetKeyPreview(true);
    resize(800, 640);

    // Comes first: the controller takes DsMot and MontaTela binds its edits to both sources.
    CriaCampos();
    // Read once, so a change in the user's rights shows only when the form is created again.
    podeDesbloquear_ = ModeloPrivAcaoUsuario::DesbloquearMotEfetPendente();

    TConfiguracaoCadastro c;
    c.Fonte = DsMot;
    c.Titulo = QStringLiteral("MANUTENÇÃO DE MOTORISTAS [v26.08.25.01]");
    c.ContextoAjuda = AjudaMotorista;
    c.LigaCodigo = false; // the party's after-scroll shows the code
    c.CampoChave = QStringLiteral("motparcod");
    c.ObjetoExclusao = QStringLiteral("o Motorista");
    // Pairs of a query and the message that refuses the deletion, with the driver's code in :0.
    // One invoice is enough to refuse, hence the limit of 1.
    c.VerificacoesExclusao = {
        {QStringLiteral("select nfmotparcod from nf where nfmotparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Motorista está sendo usado em Notas Fiscais!")}};
    c.DicaListagem = QStringLiteral("Listagem de Motoristas");
    c.TituloListagem = QStringLiteral("Motoristas");
    c.SQLListagem = QStringLiteral(
        "select motparcod,pardes as Descrição from mot,par where motparcod=parcod order by pardes");
    new TControladorCadastro(this, c);

    MontaTela();
    // Needs PageControl1, which MontaTela has just created.
    Cadastro()->DefinePaginas(PageControl1);

    // One event serves both lookups and the check at saving; RetornaSQL tells the edits apart by
    // the sender.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQL(s, tipo, texto);
    };
    // The codes are looked up only while the driver is being edited.
    for (const auto &[codigo, descricoes, botao] :
         {std::tuple{DBEditParMunCod, QList<QWidget *>{EditMunDes, EditMunUF}, bbCidade},
          std::tuple{DBEditMotCrCod, QList<QWidget *>{EditCrDes}, bbCategoria}}) {
        LookupSoEmEdicao(this, codigo, TCriadorLookup::Create(codigo, descricoes, botao, sql),
                         QueryMot);
    }

    tbNovo->OnClick = {this, &TFormMot::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormMot::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormMot::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormMot::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormMot::tbBuscarClick};

    // The events are hooked before the queries are opened at the end, so they are in force from
    // the first opening on.
    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    // The mask is applied anew for each record, because the field may hold a CPF in one party and
    // a CNPJ in the next.
    QueryPar->AfterScroll = {this, [this](TDataSet &d) {
                                 AplicaMascaraCPFCNPJ(d.FieldByName(QStringLiteral("parcnpjcpf")));
                                 MostraCodigoPainel(this, &d);
                             }};
    // Party and driver are edited as a pair, so giving up the party gives up the driver too. The
    // handler of QueryMot below covers the other direction.
    QueryPar->AfterCancel = {this, [this](TDataSet &) { CancelaEdicao(QueryMot); }};
    LigaDocumentoParceiro(this, QueryPar, DsPar, QueryMot, DBEditParCNPJCPF);
    QueryMot->OnNewRecord = {this, [this](TDataSet &d) { QueryMotNewRecord(d); }};
    QueryMot->AfterScroll = {this, [this](TDataSet &d) { QueryMotAfterScroll(d); }};
    // After a cancel the descriptions may still show codes looked up during the edit, so they are
    // read again by the scroll handler before the buttons are refreshed.
    QueryMot->AfterCancel = {this, [this](TDataSet &d) {
                                 AposCancelarPapel(this, d, QueryPar);
                                 QueryMotAfterScroll(d);
                                 DsMotStateChange(nullptr);
                             }};
    QueryMot->AfterDelete = {this, [this](TDataSet &d) { QueryMotAfterDelete(d); }};
    DsMot->OnStateChange = {this, [this](QObject *s) { DsMotStateChange(s); }};
    // Provides the double click that the hints of these two edits promise.
    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    // Both queries open on code 0, before any driver is chosen, so that the controls have an open
    // dataset behind them. Each parameter must be set before its Open.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
    QueryMot->Params()[0].SetAsInteger(0);
    QueryMot->Open();
    // Called by hand so that the buttons are right from the start, whatever events the opening
    // raised.
    DsMotStateChange(nullptr);
}

TFormMot::~TFormMot() = default;

// Declares the fields of both queries. A field has to be declared before its query is completed by
// ConcluiQueryCadastro, which returns the data source the controls use.
void TFormMot::CriaCampos()
{
    QueryPar = NovaQueryCadastro(this, QStringLiteral("QueryPar"),
                                 QStringLiteral("select * from par where parcod = :0"));
    // Returns the new field by reference, so that a format, a mask or the required mark can be
    // chained to the declaration.
    auto par = [this](const char *nome, TFieldType tipo, int tamanho,
                      const QString &rotulo) -> TField & {
        return NovoCampo(QueryPar, nome, tipo, tamanho, rotulo);
    };
    // Pads the code to eight digits: 42 is shown as 00000042.
    par("parcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
    par("pardes", ftString, 80, QStringLiteral("Razão / Nome")).SetRequired(true);
    par("parcnpjcpf", ftString, 18, QStringLiteral("C.N.P.J./C.P.F.")).SetRequired(true);
    par("parierg", ftString, 20, QStringLiteral("I.E./R.G."));
    // Required although the screen has no edit for it: QueryParBeforePost copies the name into it.
    par("parfan", ftString, 80, QStringLiteral("Nome Fantasia")).SetRequired(true);
    par("parrua", ftString, 60, QStringLiteral("Endereço"));
    par("parbai", ftString, 60, QStringLiteral("Bairro"));
    par("parmuncod", ftInteger, 0, QStringLiteral("Município")).SetRequired(true);
    // The 0 in the second part keeps the punctuation out of the stored value: 12345678 is shown as
    // 12.345-678 and stored as the eight digits.
    par("parcep", ftString, 10, QStringLiteral("C.E.P."))
        .SetEditMask(QStringLiteral("99.999-999;0;_"));
    par("pardddfone", ftString, 10, QStringLiteral("DDD Fone"));
    par("parfone", ftString, 15, QStringLiteral("Fone"));
    par("pardddfax", ftString, 10, QStringLiteral("DDD Fax"));
    par("parfax", ftString, 15, QStringLiteral("Fax"));
    par("pardddcel", ftString, 10, QStringLiteral("DDD Celular"));
    par("parcel", ftString, 15, QStringLiteral("Celular"));
    par("paremail", ftString, 50, QStringLiteral("e-mail"));
    par("parwww", ftString, 50, QStringLiteral("www"));
    par("pardcad", ftDate, 0, QStringLiteral("D. Cad."));
    par("pardua", ftDate, 0, QStringLiteral("Data da Ultima Alteração"));
    par("parsit", ftString, 1, QStringLiteral("Situação"));
    par("parrg", ftString, 254, QStringLiteral("RG"));
    par("parrgorg", ftString, 254, QStringLiteral("Órg.Emissão"));
    par("parrguf", ftString, 254, QStringLiteral("UF de Emissão"));
    par("parrgdemi", ftDate, 0, QStringLiteral("Dt. Emissão"));
    // These three have no caption and no control on the screen.
    par("pardianasc", ftInteger, 0, QString());
    par("parmesnasc", ftInteger, 0, QString());
    par("paranonasc", ftInteger, 0, QString());
    DsPar = ConcluiQueryCadastro(this, QueryPar, USPar, QStringLiteral("USPar"),
                                 QStringLiteral("DsPar"));

    // Its key motparcod holds the party's code, which is why both queries take the same parameter.
    QueryMot = NovaQueryCadastro(this, QStringLiteral("QueryMot"),
                                 QStringLiteral("select * from mot where motparcod = :0"));
    auto mot = [this](const char *nome, TFieldType tipo, int tamanho,
                      const QString &rotulo) -> TField & {
        return NovoCampo(QueryMot, nome, tipo, tamanho, rotulo);
    };
    mot("motparcod", ftInteger, 0, QStringLiteral("Código"));
    mot("motcrcod", ftInteger, 0, QStringLiteral("Categoria"));
    mot("motcnhcat", ftString, 2, QStringLiteral("Categoria CNH"));
    mot("motcnhreg", ftString, 20, QStringLiteral("Registro CNH"));
    mot("motcnhemissao", ftDate, 0, QStringLiteral("CNH Emissão"));
    mot("motcnhvalidade", ftDate, 0, QStringLiteral("CNH Validade"));
    mot("motbloqauto", ftString, 1, QStringLiteral("Bloqueio Automático"));
    // The delete command finds the row by the key it had when read. QueryPar is completed without
    // such a command, as this screen removes the driver and not the party.
    DsMot = ConcluiQueryCadastro(
        this, QueryMot, USMot, QStringLiteral("USMot"), QStringLiteral("DsMot"),
        QStringLiteral("delete from mot where motparcod = :OLD_motparcod"));
}

// Needs the sources from CriaCampos and the code panel, so it runs after both CriaCampos and the
// controller.
void TFormMot::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    // Placed above the pages and not inside one, so the code stays in view on both.
    coluna->addWidget(PanelCodigo);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1, 1);
    TabSheetMotoristas = PageControl1->AddPage(QStringLiteral("Motoristas"));
    TabSheetMotoristas->SetName(QStringLiteral("TabSheetMotoristas"));
    TabSheetRelacao = PageControl1->AddPage(QStringLiteral("Relação"));
    TabSheetRelacao->SetName(QStringLiteral("TabSheetRelacao"));

    QWidget *pagina = TabSheetMotoristas;
    auto *g = new QGridLayout(pagina);
    // Leaves only width and highlight optional; a width of 0 sets no limit. The parent is an
    // argument because some edits live inside group boxes.
    auto dbedit = [](QWidget *pai, TDataSource *fonte, const char *nome, const char *campo,
                     int largura = 0, bool destaca = true) {
        return NovoDBEdit(pai, nome, fonte, campo, 0, largura, destaca);
    };
    // The current grid row. Where l++ closes a row, the widget is still placed on the old value.
    int l = 0;
    DBEditParDes = dbedit(pagina, DsPar, "DBEditParDes", "pardes");
    DBEditParDes->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Razão / Nome"), pagina), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);
    DBEditParCNPJCPF = dbedit(pagina, DsPar, "DBEditParCNPJCPF", "parcnpjcpf", 160);
    DBEditParCNPJCPF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaDocumentoParceiro(key); };
    g->addWidget(new TLabel(QStringLiteral("C.N.P.J./C.P.F."), pagina), l, 0);
    g->addWidget(DBEditParCNPJCPF, l, 1);
    g->addWidget(new TLabel(QStringLiteral("I.E./R.G."), pagina), l, 2);
    g->addWidget(dbedit(pagina, DsPar, "DBEditParIERG", "parierg", 160), l++, 3);
    DBEditParRua = dbedit(pagina, DsPar, "DBEditParRua", "parrua");
    DBEditParRua->SetCharCase(ecUpperCase);
    DBEditParBai = dbedit(pagina, DsPar, "DBEditParBai", "parbai");
    DBEditParBai->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Endereço"), pagina), l, 0);
    g->addWidget(DBEditParRua, l, 1);
    g->addWidget(new TLabel(QStringLiteral("Bairro"), pagina), l, 2);
    g->addWidget(DBEditParBai, l++, 3);
    DBEditParMunCod = dbedit(pagina, DsPar, "DBEditParMunCod", "parmuncod", 80, false);
    bbCidade = NovoBotaoLista(pagina, "bbCidade", QStringLiteral("Listagem de Municípios"));
    EditMunDes = NovaDescricao(pagina, "EditMunDes");
    EditMunUF = NovaDescricao(pagina, "EditMunUF");
    EditMunUF->setMaximumWidth(40);
    g->addWidget(new TLabel(QStringLiteral("Município"), pagina), l, 0);
    g->addLayout(LinhaControles({DBEditParMunCod, bbCidade, EditMunDes, EditMunUF}), l, 1);
    DBEditParCEP = dbedit(pagina, DsPar, "DBEditParCEP", "parcep", 110);
    g->addWidget(new TLabel(QStringLiteral("C.E.P."), pagina), l, 2);
    g->addWidget(DBEditParCEP, l++, 3);
    // Switches between 0 and 2, the left and right halves. Fone and Fax share row 4 and move l to
    // 5, where Celular takes the left half.
    int coluna2 = 0;
    for (const auto &[rotulo, ddd, campoDdd, nome, campo] :
         {std::tuple{"Fone", "DBEditParDDDFone", "pardddfone", "DBEditParFone", "parfone"},
          std::tuple{"Fax", "DBEditParDDDFax", "pardddfax", "DBEditParFax", "parfax"},
          std::tuple{"Celular", "DBEditParDDDCel", "pardddcel", "DBEditParCel", "parcel"}}) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), pagina), l, coluna2);
        g->addLayout(LinhaControles({dbedit(pagina, DsPar, ddd, campoDdd, 40),
                                     dbedit(pagina, DsPar, nome, campo, 140)}),
                     l, coluna2 + 1);
        coluna2 = coluna2 == 0 ? 2 : 0;
        if (coluna2 == 0)
            ++l;
    }
    // The row is not advanced before this: the e-mail goes into the right half that Celular left
    // free on row 5. A fourth telephone in the loop would land on the same cells.
    DBEditParEmail = dbedit(pagina, DsPar, "DBEditParEmail", "paremail");
    DBEditParEmail->SetHint(QStringLiteral("Duplo clique para enviar e-mail"));
    g->addWidget(new TLabel(QStringLiteral("e-mail"), pagina), l, 2);
    g->addWidget(DBEditParEmail, l++, 3);
    DBEditParWWW = dbedit(pagina, DsPar, "DBEditParWWW", "parwww");
    DBEditParWWW->SetHint(QStringLiteral("Duplo clique para acessar a página na Internet"));
    g->addWidget(new TLabel(QStringLiteral("www"), pagina), l, 0);
    g->addWidget(DBEditParWWW, l, 1);
    // Shown but not typed. It is kept in a local variable, since no other method uses this edit.
    TDBEdit *dcad = dbedit(pagina, DsPar, "DBEditParDCad", "pardcad", 100);
    dcad->SetReadOnly(true);
    g->addWidget(new TLabel(QStringLiteral("D. Cad."), pagina), l, 2);
    g->addWidget(dcad, l++, 3);

    auto *rg = new TGroupBox(pagina);
    rg->SetName(QStringLiteral("GroupBoxRG"));
    rg->SetCaption(QStringLiteral("Dados RG "));
    auto *lrg = new QHBoxLayout(rg);
    // Parented to the group box so that they move with it. Width 0 leaves the RG number to take
    // the room the other three do not need.
    for (const auto &[nome, campo, rotulo, largura] :
         {std::tuple{"DBEditParRG", "parrg", "RG", 0},
          std::tuple{"DBEditParRGOrg", "parrgorg", "Órg.Emissão", 90},
          std::tuple{"DBEditParRGUF", "parrguf", "UF de Emissão", 40},
          std::tuple{"DBEditParRGDEmi", "parrgdemi", "Dt. Emissão", 100}}) {
        lrg->addWidget(new TLabel(QString::fromUtf8(rotulo), rg));
        lrg->addWidget(dbedit(rg, DsPar, nome, campo, largura));
    }
    g->addWidget(rg, l++, 0, 1, 4);

    // The fields in this box belong to the mot row and are bound to DsMot, while the ones above it
    // belong to the party and are bound to DsPar.
    auto *motorista = new TGroupBox(pagina);
    motorista->SetName(QStringLiteral("GroupBoxMotorista"));
    motorista->SetCaption(QStringLiteral("Motorista "));
    auto *gm = new QGridLayout(motorista);
    DBEditMotCrCod = dbedit(motorista, DsMot, "DBEditMotCrCod", "motcrcod", 70, false);
    bbCategoria =
        NovoBotaoLista(motorista, "bbCategoria", QStringLiteral("Listagem de Categorias"));
    EditCrDes = NovaDescricao(motorista, "EditCrDes");
    gm->addWidget(new TLabel(QStringLiteral("Categoria"), motorista), 0, 0);
    // Spans the three columns after its caption, while the rows below hold two captions and two
    // edits each.
    gm->addLayout(LinhaControles({DBEditMotCrCod, bbCategoria, EditCrDes}), 0, 1, 1, 3);
    DBEditMotCNHCat = dbedit(motorista, DsMot, "DBEditMotCNHCat", "motcnhcat", 40);
    DBEditMotCNHCat->SetCharCase(ecUpperCase);
    DBEditMotCNHReg = dbedit(motorista, DsMot, "DBEditMotCNHReg", "motcnhreg", 160);
    DBEditMotCNHEmissao = dbedit(motorista, DsMot, "DBEditMotCNHEmissao", "motcnhemissao", 100);
    DBEditMotCNHValidade = dbedit(motorista, DsMot, "DBEditMotCNHValidade", "motcnhvalidade", 100);
    gm->addWidget(new TLabel(QStringLiteral("Categoria CNH"), motorista), 1, 0);
    gm->addWidget(DBEditMotCNHCat, 1, 1, Qt::AlignLeft);
    gm->addWidget(new TLabel(QStringLiteral("Registro CNH"), motorista), 1, 2);
    gm->addWidget(DBEditMotCNHReg, 1, 3, Qt::AlignLeft);
    gm->addWidget(new TLabel(QStringLiteral("CNH Emissão"), motorista), 2, 0);
    gm->addWidget(DBEditMotCNHEmissao, 2, 1, Qt::AlignLeft);
    gm->addWidget(new TLabel(QStringLiteral("CNH Validade"), motorista), 2, 2);
    gm->addWidget(DBEditMotCNHValidade, 2, 3, Qt::AlignLeft);
    DBCheckBoxBloqueio = NovoDBCheck(motorista, "DBCheckBoxBloqueio", DsMot, "motbloqauto",
                                     QStringLiteral("Bloqueio Automático"));
    // The field is one character long and holds S or N; a new record starts with the N set by
    // QueryMotNewRecord.
    DBCheckBoxBloqueio->SetValueChecked(QStringLiteral("S"));
    DBCheckBoxBloqueio->SetValueUnchecked(QStringLiteral("N"));
    gm->addWidget(DBCheckBoxBloqueio, 3, 0, 1, 2);
    gm->setColumnStretch(3, 1);
    g->addWidget(motorista, l++, 0, 1, 4);

    // Bound to DsPar: the status is the party's, so changing it here changes the party itself and
    // not just its role as driver.
    DBRadioGroupSituacao = NovaSituacaoParceiro(pagina, DsPar);
    g->addWidget(DBRadioGroupSituacao, l++, 0, 1, 2, Qt::AlignLeft);
    // The empty row after the last field takes the spare height and keeps the fields at the top.
    g->setRowStretch(l, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    TRelacaoPessoalFrota::Definicao relacao;
    // Each filter extends the join condition it follows: the status goes after the join on par,
    // the category after the join on cr. As both are inner joins, a condition there removes rows
    // just as a where clause would. The next piece of text follows directly, so a filter that is
    // not empty must end with a blank.
    relacao.SQL = [](const QString &situacao, const QString &categoria) {
        return QStringLiteral("select motparcod,pardes,parcnpjcpf,parcel,motcrcod,crdes,motcnhcat "
                              "from mot join par on motparcod=parcod ") +
               situacao + QStringLiteral("join cr on crcod = motcrcod ") + categoria +
               QStringLiteral("order by motparcod ");
    };
    relacao.PrefixoExportacao = QStringLiteral("Relacao_de_Motoristas ");
    relacao.ImprimeData = true;
    Relacao = new TRelacaoPessoalFrota(TabSheetRelacao, relacao);
}

// Gives the SQL for a code edit. Type 1 looks up one code in :0 and returns only the descriptions;
// type 2 searches by name pattern and returns the code first. Another sender or type leaves sql as
// it came.
void TFormMot::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditMotCrCod) {
        if (tipo == 1)
            sql = QStringLiteral("select crdes from cr where crcod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes");
    } else if (sender == DBEditParMunCod) {
        // The columns follow the order of the description edits, town name and then state, in both
        // queries.
        if (tipo == 1)
            sql = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 "
                                 "order by mundes");
    }
}

// The party is inserted and filled before the driver, because QueryMotNewRecord copies the code
// from it during the second Insert.
void TFormMot::tbNovoClick(QObject *)
{
    PageControl1->SetActivePage(TabSheetMotoristas);
    // The mask left by the last record would force its format on the new document, which may be
    // either a CPF or a CNPJ.
    QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetEditMask(QString());
    QueryPar->Insert();
    // A new party has no code yet; 0 holds the place, and the driver's record starts with the same
    // 0.
    QueryPar->FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    QueryPar->FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
    QueryMot->Insert();
    DBEditParCNPJCPF->SetFocus();
}

// Both queries are handed over together, as the edits of this page are spread over the two.
void TFormMot::tbAlterarClick(QObject *)
{
    PageControl1->SetActivePage(TabSheetMotoristas);
    AlteraParceiroEPapel(QueryPar, QueryMot);
}

// Describes the save for the shared routine called on the last line. The trade name and the
// posting of the driver's row are left to QueryParBeforePost.
void TFormMot::tbGravarClick(QObject *)
{
    TGravacaoParceiro g;
    g.Parceiro = QueryPar;
    g.Papel = QueryMot;
    // The field of mot that carries the party's code and ties the two rows together.
    g.CampoCodigoPapel = QStringLiteral("motparcod");
    g.SQLLookup = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    // The buttons depend on the state of QueryMot, which the save has changed.
    g.AposGravar = [this] { DsMotStateChange(nullptr); };
    g.Paginas = PageControl1;
    GravaParceiroComPapel(this, g);
}

void TFormMot::tbExcluirClick(QObject *)
{
    // Once the row has left the dataset, QueryMotAfterDelete applies the deletion.
    ExcluiPapelParceiro(this, QueryPar);
}

void TFormMot::tbBuscarClick(QObject *)
{
    PageControl1->SetActivePage(TabSheetMotoristas);
    PesquisaRegistroCores(
        QStringLiteral("select motparcod,pardes as Descrição,parcnpjcpf as CPF, cast(parsit as "
                       "varchar(1)) as Status from mot,par where (motparcod=parcod) and (pardes "
                       "like :0) order by pardes"),
        DsMot, QStringLiteral("Status"), false, true,
        &QueryPar->FieldByName(QStringLiteral("parcnpjcpf")), {clRed}, {QStringLiteral("I")});
}

void TFormMot::QueryParBeforePost(TDataSet &dataSet)
{
    // The trade name is the name.
    dataSet.FieldByName(QStringLiteral("parfan"))
        .SetValue(dataSet.FieldByName(QStringLiteral("pardes")).Value());
    // The function passed in posts the driver's row, so both halves are handled within one Post of
    // the party.
    PreparaGravacaoParceiro(dataSet, DsPar, [this] {
        // The party can be posted while the driver's row is only being browsed; there is then
        // nothing of the driver to post.
        if (EditandoOuInserindo(QueryMot)) {
            // The commands are put together while the record is still open for editing, before
            // Post closes it.
            MontaComandosGravacao(DsMot, QStringLiteral("mot"),
                                  Variant(QStringLiteral("motparcod")));
            QueryMot->Post();
        }
    });
}

// Fills in a driver's record as soon as it is created, from the party's record current at that
// moment.
void TFormMot::QueryMotNewRecord(TDataSet &dataSet)
{
    // Requires QueryPar to be standing on the right party already; tbNovoClick sees to that by
    // inserting it first.
    dataSet.FieldByName(QStringLiteral("motparcod"))
        .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    dataSet.FieldByName(QStringLiteral("motbloqauto")).SetAsString(QStringLiteral("N"));
    // These edits are not bound to a field, so the descriptions of the last driver would stay if
    // they were not emptied here.
    for (TEdit *e : {EditMunDes, EditMunUF, EditCrDes})
        e->SetText(QString());
}

// Brings the rest of the screen to the driver now current. It is also called by hand after a
// cancel.
void TFormMot::QueryMotAfterScroll(TDataSet &dataSet)
{
    // With no row there is no code to read, so 0 is used, as when the form opens.
    const Variant codigo =
        dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(QStringLiteral("motparcod")).Value();
    // Columns fill the edits by position: category, town, state. Each description is a subselect,
    // so one that finds nothing gives null and the driver's row is still returned.
    CarregaControlesSQL(
        QStringLiteral("Select (select crdes from cr where crcod=motcrcod),(select mundes from mun "
                       "where muncod=parmuncod),(select munufsigla from mun where "
                       "muncod=parmuncod) from mot join par on parcod = motparcod and "
                       "motparcod=:0"),
        codigo, {EditCrDes, EditMunDes, EditMunUF});
    // Reopening the party comes last; the AfterScroll of QueryPar is where the document mask and
    // the code in the panel are set.
    ReabreParceiro(QueryPar, codigo);
}

void TFormMot::QueryMotAfterDelete(TDataSet &dataSet)
{
    // The party stays; a delete the database refuses (a loading names the driver) keeps the row.
    AplicaExclusaoCadastro(*DsMot, dataSet, [this] { DsMotStateChange(nullptr); });
}

// The sender is not used, so the direct calls pass nullptr: from the constructor, and after a
// save, a cancel or a deletion.
void TFormMot::DsMotStateChange(QObject *)
{
    Cadastro()->AtualizaToolbar();
    // The state of QueryMot alone decides, for insertion and alteration alike; the party's state
    // is not asked.
    const bool editando = EditandoOuInserindo(QueryMot);
    bbCidade->SetEnabled(editando);
    bbCategoria->SetEnabled(editando);
    DBRadioGroupSituacao->SetEnabled(editando);
    // Only a user who may release drivers blocked by pending settlements touches the block.
    DBCheckBoxBloqueio->SetEnabled(podeDesbloquear_);
}
