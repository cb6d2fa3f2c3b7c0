/*
 * Edits a supplier's representative as two rows: the party in par, through a query the form
 * creates, and its rep row, through a query borrowed from the DMComp module. The constructor
 * creates the datasets first, then the registration controller, the widgets and the event wiring,
 * and registers callbacks so that the module can drive the screen. A save reaches the party's
 * post, whose BeforePost handler posts the rep row. Cancelling the party also cancels the rep row,
 * and the destructor withdraws the callbacks before it closes the borrowed query.
 */
#include "registrations/FormRep.h"
#include "registrations/CodigoParceiro.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"
#include "shell/DMComp.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

QPointer<TFormRep> FormRep;

namespace {

constexpr int AjudaRepresentante = 33;

// Each entry pairs a select on a table that can name a representative with the message for the
// refused delete. The :0 stands for the representative's code, and limit 1 is enough because one
// referring row already blocks the delete.
const QList<TVerificacaoExclusao> &VerificacoesExclusaoRepresentante()
{
    static const QList<TVerificacaoExclusao> verificacoes{
        {QStringLiteral("select fcrrepparcod from fcr where fcrrepparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Representante está sendo utilizado em Categorias do "
                        "Fornecedor!")},
        {QStringLiteral("select pcrepparcod from pc where pcrepparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Representante está sendo utilizado em Pedidos de "
                        "Compra!")},
        {QStringLiteral(
             "select fornrep_repparcod from fornrep where fornrep_repparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Representante está sendo utilizado em Fornecedores!")},
    };
    return verificacoes;
}

} // namespace

TFormRep::TFormRep(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRep"));
    SetCaption(QStringLiteral("Representante de Fornecedor"));
    SetKeyPreview(true);
    resize(700, 420);

    // Must come first: it sets DsRep, which the configuration below takes as its source, and
    // DsPar, which the edits made in MontaTela bind to.
    CriaCampos();

    TConfiguracaoCadastro c;
    c.Fonte = DsRep;
    c.Titulo = QStringLiteral("REPRESENTANTE DE FORNECEDOR [v26.08.06.01]");
    c.ContextoAjuda = AjudaRepresentante;
    // The code panel is filled from QueryPar's AfterScroll below, so the controller is told not to
    // bind it.
    c.LigaCodigo = false;
    c.CampoChave = QStringLiteral("repparcod");
    c.ObjetoExclusao = QStringLiteral("o Representante");
    c.VerificacoesExclusao = VerificacoesExclusaoRepresentante();
    c.DicaListagem = QStringLiteral("Listagem de Representantes");
    c.SQLBusca = QStringLiteral("select repparcod,pardes as Descrição,parcnpjcpf as CNPJCPF from "
                                "rep join par on repparcod=parcod where pardes like :0 order by "
                                "pardes");
    c.TituloListagem = QStringLiteral("Representantes");
    c.SQLListagem = QStringLiteral("select repparcod,pardes as Descrição,parcel as "
                                   "Celular,parfone as Residencia from rep,par where "
                                   "repparcod=parcod order by pardes");
    c.LigaEstado = false; // the module's state handler reaches the screen (below)
    new TControladorCadastro(this, c);

    MontaTela();

    auto *municipio = TCriadorLookup::Create(
        DBEditParMunCod, {EditMunDes, EditMunUF}, bbCidade,
        [this](QObject *s, int tipo, QString &texto) { SQLMunicipio(s, tipo, texto); });
    // A code typed while the representative is not being edited starts no search.
    LookupSoEmEdicao(this, DBEditParMunCod, municipio, QueryRep);

    tbNovo->OnClick = {this, &TFormRep::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormRep::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormRep::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormRep::tbExcluirClick};

    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    // The document mask depends on the row, since a party may carry a CNPJ or a CPF, so it is
    // applied again whenever the current party changes.
    QueryPar->AfterScroll = {this, [this](TDataSet &d) {
                                 AplicaMascaraCPFCNPJ(d.FieldByName(QStringLiteral("parcnpjcpf")));
                                 MostraCodigoPainel(this, &d);
                             }};
    // Without this a cancelled party would leave its rep row in edit state.
    QueryPar->AfterCancel = {this, [this](TDataSet &) { CancelaEdicao(QueryRep); }};
    LigaDocumentoParceiro(this, QueryPar, DsPar, QueryRep, DBEditParCNPJCPF);
    // The module's representative handlers do their screen work through this.
    TTelaRepresentante tela;
    tela.Tela = this;
    tela.DescricoesMunicipio = {EditMunDes, EditMunUF};
    tela.CodigoParceiro = [this] {
        return QueryPar->FieldByName(QStringLiteral("parcod")).Value();
    };
    tela.SincronizaParceiro = [this](const Variant &codigo) { SincronizaParceiro(codigo); };
    tela.AtualizaBotoes = [this] { AtualizaBotoes(); };
    tela.AposCancelar = [this](TDataSet &d) { AposCancelarPapel(this, d, QueryPar); };
    // Registered once the widgets exist: the structure holds copies of the EditMunDes and
    // EditMunUF pointers, and its button callback touches bbCidade.
    DMComp->DefineTelaRepresentante(tela);
    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    // Code 0 opens the query without a chosen party. The dataset has to be active before Insert
    // can work; SincronizaParceiro later reopens it on a real code.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
}

// QueryRep belongs to the module, so it must not be left in edit or open. The callbacks capture
// this form, hence they are withdrawn before the cancel, which would otherwise reach a screen
// being destroyed. If another form has registered in the meantime, its registration stays.
TFormRep::~TFormRep()
{
    // Once the module is gone, the QueryRep pointer taken from it can no longer be used.
    if (!DMComp)
        return;
    // The module's row is left closed, and its handlers no longer reach this screen.
    if (DMComp->TelaRepresentante().Tela == this)
        DMComp->DefineTelaRepresentante(TTelaRepresentante());
    if (EditandoOuInserindo(QueryRep))
        QueryRep->Cancel();
    QueryRep->Close();
}

// Fills the six data members. The party's three objects are made here; the representative's three
// are borrowed from DMComp, so the module must already exist and this form must not delete them.
void TFormRep::CriaCampos()
{
    QueryPar = NovaQueryCadastro(this, QStringLiteral("QueryPar"),
                                 QStringLiteral("select * from par where parcod = :0"));
    auto par = [this](const char *nome, TFieldType tipo, int tamanho,
                      const QString &rotulo) -> TField & {
        return NovoCampo(QueryPar, nome, tipo, tamanho, rotulo);
    };
    // Shown padded to eight digits: code 123 reads 00000123.
    par("parcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
    par("pardes", ftString, 80, QStringLiteral("Descrição")).SetRequired(true);
    par("parfan", ftString, 80, QStringLiteral("Nome Fantasia"));
    // 18 characters fit a CNPJ with its punctuation, as in 00.000.000/0000-00; a punctuated CPF
    // takes 14.
    par("parcnpjcpf", ftString, 18, QStringLiteral("C.N.P.J./C.P.F.")).SetRequired(true);
    par("parrua", ftString, 60, QStringLiteral("Endereço"));
    par("parbai", ftString, 60, QStringLiteral("Bairro"));
    par("parmuncod", ftInteger, 0, QStringLiteral("Município"));
    par("parcep", ftString, 10, QStringLiteral("C.E.P."));
    par("pardddfone", ftString, 10, QStringLiteral("DDD Fone"));
    par("parfone", ftString, 15, QStringLiteral("Fone"));
    par("pardddfax", ftString, 10, QStringLiteral("DDD Fax"));
    par("parfax", ftString, 15, QStringLiteral("Fax"));
    par("pardddcel", ftString, 10, QStringLiteral("DDD Celular"));
    par("parcel", ftString, 15, QStringLiteral("Celular"));
    par("paremail", ftString, 50, QStringLiteral("e-mail"));
    par("parwww", ftString, 50, QStringLiteral("www"));
    par("parrg", ftString, 254, QStringLiteral("RG"));
    par("parrgorg", ftString, 254, QStringLiteral("Órg.Emissão"));
    par("parrguf", ftString, 254, QStringLiteral("UF de Emissão"));
    par("parrgdemi", ftDate, 0, QStringLiteral("Dt. Emissão"));
    par("pardcad", ftDate, 0, QStringLiteral("D. Cad."));
    par("pardua", ftDate, 0, QStringLiteral("Data da Ultima Alteração"));
    par("parsit", ftString, 1, QStringLiteral("Situação"));
    DsPar = ConcluiQueryCadastro(this, QueryPar, USPar, QStringLiteral("USPar"),
                                 QStringLiteral("DsPar"));

    // The representative row is the main data module's.
    QueryRep = DMComp->QueryRep;
    USRep = DMComp->USRep;
    DsRep = DMComp->DsRep;
}

// Lays the edits out on a grid of four columns, label and control twice over. The counter l is the
// current row: a control placed with l stays on the row, and one placed with l++ closes it. So the
// address goes to row 2 with l and the district to the same row with l++, after which l is 3.
void TFormRep::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);
    auto *pagina = new QWidget(Cliente());
    coluna->addWidget(pagina, 1);
    auto *g = new QGridLayout(pagina);
    // The municipality code edit's focus look comes with its lookup.
    auto dbedit = [this](QWidget *pai, const char *nome, const char *campo, int maximo,
                         int largura = 0) {
        return NovoDBEdit(pai, nome, DsPar, campo, maximo, largura,
                          qstrcmp(campo, "parmuncod") != 0);
    };
    auto linha = [](QList<QWidget *> controles) {
        auto *h = new QHBoxLayout;
        for (QWidget *c : controles)
            h->addWidget(c);
        return h;
    };
    int l = 0;
    DBEditParDes = (dbedit(pagina, "DBEditParDes", "pardes", 80));
    DBEditParDes->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Descrição"), pagina), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);
    DBEditParCNPJCPF = (dbedit(pagina, "DBEditParCNPJCPF", "parcnpjcpf", 18, 160));
    DBEditParCNPJCPF->OnKeyPress = [](QObject *, QChar &key) {
        FiltraTeclaCodigoAlfanumerico(key);
    };
    g->addWidget(new TLabel(QStringLiteral("C.N.P.J./C.P.F."), pagina), l, 0);
    g->addWidget(DBEditParCNPJCPF, l++, 1);
    DBEditParRua = (dbedit(pagina, "DBEditParRua", "parrua", 60));
    DBEditParRua->SetCharCase(ecUpperCase);
    DBEditParBai = (dbedit(pagina, "DBEditParBai", "parbai", 60));
    DBEditParBai->SetCharCase(ecUpperCase);
    g->addWidget(new TLabel(QStringLiteral("Endereço"), pagina), l, 0);
    g->addWidget(DBEditParRua, l, 1);
    g->addWidget(new TLabel(QStringLiteral("Bairro"), pagina), l, 2);
    g->addWidget(DBEditParBai, l++, 3);
    DBEditParMunCod = (dbedit(pagina, "DBEditParMunCod", "parmuncod", 7, 80));
    bbCidade = NovoBotaoLista(pagina, "bbCidade", QStringLiteral("Listagem de Municípios"));
    EditMunDes = CriaEditDescricao(pagina, QStringLiteral("EditMunDes"));
    EditMunUF = CriaEditDescricao(pagina, QStringLiteral("EditMunUF"));
    EditMunUF->setMaximumWidth(40);
    g->addWidget(new TLabel(QStringLiteral("Município"), pagina), l, 0);
    g->addLayout(linha({DBEditParMunCod, bbCidade, EditMunDes, EditMunUF}), l++, 1, 1, 3);
    DBEditParCEP = (dbedit(pagina, "DBEditParCEP", "parcep", 10, 110));
    g->addWidget(new TLabel(QStringLiteral("C.E.P."), pagina), l, 0);
    g->addWidget(DBEditParCEP, l++, 1);
    g->addWidget(new TLabel(QStringLiteral("Fone"), pagina), l, 0);
    g->addLayout(linha({(dbedit(pagina, "DBEditParDDDFone", "pardddfone", 10, 40)),
                        (dbedit(pagina, "DBEditParFone", "parfone", 15, 140))}),
                 l, 1);
    g->addWidget(new TLabel(QStringLiteral("Fax"), pagina), l, 2);
    g->addLayout(linha({(dbedit(pagina, "DBEditParDDDFax", "pardddfax", 10, 40)),
                        (dbedit(pagina, "DBEditParFax", "parfax", 15, 140))}),
                 l++, 3);
    g->addWidget(new TLabel(QStringLiteral("Celular"), pagina), l, 0);
    g->addLayout(linha({(dbedit(pagina, "DBEditParDDDCel", "pardddcel", 10, 40)),
                        (dbedit(pagina, "DBEditParCel", "parcel", 15, 140))}),
                 l++, 1);
    DBEditParEmail = (dbedit(pagina, "DBEditParEmail", "paremail", 50));
    DBEditParEmail->SetHint(QStringLiteral("Duplo clique para enviar e-mail"));
    DBEditParWWW = (dbedit(pagina, "DBEditParWWW", "parwww", 50));
    DBEditParWWW->SetHint(QStringLiteral("Duplo clique para acessar a página na Internet"));
    g->addWidget(new TLabel(QStringLiteral("e-mail"), pagina), l, 0);
    g->addWidget(DBEditParEmail, l, 1);
    g->addWidget(new TLabel(QStringLiteral("www"), pagina), l, 2);
    g->addWidget(DBEditParWWW, l++, 3);
    DBRadioGroupSituacao = NovaSituacaoParceiro(pagina, DsPar);
    DBEditParDCad = dbedit(pagina, "DBEditParDCad", "pardcad", 0, 100);
    DBEditParDCad->SetReadOnly(true);
    g->addWidget(DBRadioGroupSituacao, l, 0, 1, 2);
    g->addWidget(new TLabel(QStringLiteral("D. Cad."), pagina), l, 2);
    g->addWidget(DBEditParDCad, l++, 3);
    GroupBoxRG = new TGroupBox(pagina);
    GroupBoxRG->SetName(QStringLiteral("GroupBoxRG"));
    GroupBoxRG->SetCaption(QStringLiteral("Dados RG "));
    auto *grg = new QHBoxLayout(GroupBoxRG);
    // The tuples must share one type to form the list, so the widths are plain int. Some labels
    // hold accented letters, which is why they go through fromUtf8.
    for (const auto &[nome, campo, rotulo, largura] :
         {std::tuple{"DBEditParRG", "parrg", "RG", 0},
          std::tuple{"DBEditParRGOrg", "parrgorg", "Órg.Emissão", 90},
          std::tuple{"DBEditParRGUF", "parrguf", "UF de Emissão", 40},
          std::tuple{"DBEditParRGDEmi", "parrgdemi", "Dt. Emissão", 100}}) {
        grg->addWidget(new TLabel(QString::fromUtf8(rotulo), GroupBoxRG));
        grg->addWidget(dbedit(GroupBoxRG, nome, campo, 0, largura));
    }
    g->addWidget(GroupBoxRG, l++, 0, 1, 4);
    // By now l is 10, one past the RG group on row 9. That empty row takes the spare height and
    // keeps the fields together at the top.
    g->setRowStretch(l, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

// Serves both the lookup made in the constructor and the save in tbGravarClick. For another sender
// or kind the text is left as it came, so a further lookup edit needs its own branch here.
void TFormRep::SQLMunicipio(QObject *sender, int tipo, QString &sql)
{
    if (sender != DBEditParMunCod)
        return;
    if (tipo == 1)
        sql = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 "
                             "order by mundes");
}

// The city button follows the state of QueryRep, the same dataset that gates the lookup on the
// typed code, so both open and close together.
void TFormRep::AtualizaBotoes()
{
    Cadastro()->AtualizaToolbar();
    bbCidade->SetEnabled(EditandoOuInserindo(QueryRep));
}

void TFormRep::tbNovoClick(QObject *)
{
    // The module's query may still be closed, for instance by the destructor of an earlier
    // instance of this form, and Insert fails on a closed dataset.
    if (!QueryRep->Active())
        QueryRep->Open();
    // Clears the mask left by the last party shown; a CPF mask would not take a CNPJ in the new
    // row.
    QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetEditMask(QString());
    // The party enters insert state before the rep row. SincronizaParceiro is meant to leave a
    // party being edited alone, so a scroll of QueryRep then does not replace the new row.
    QueryPar->Insert();
    QueryRep->Insert();
    QueryPar->FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    QueryPar->FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
    DBEditParCNPJCPF->SetFocus();
}

void TFormRep::tbAlterarClick(QObject *)
{
    AlteraParceiroEPapel(QueryPar, QueryRep);
}

// Describes the pair of rows for the shared save routine. QueryRep is not posted here: that
// happens in QueryParBeforePost when the party is posted. CampoCodigoPapel names the rep column
// that holds the party's code, as the joins on repparcod=parcod show.
void TFormRep::tbGravarClick(QObject *)
{
    TGravacaoParceiro g;
    g.Parceiro = QueryPar;
    g.Papel = QueryRep;
    g.CampoCodigoPapel = QStringLiteral("repparcod");
    g.SQLLookup = [this](QObject *s, int tipo, QString &texto) { SQLMunicipio(s, tipo, texto); };
    g.AposGravar = [this] { AtualizaBotoes(); };
    GravaParceiroComPapel(this, g);
}

void TFormRep::tbExcluirClick(QObject *)
{
    ExcluiPapelParceiro(this, QueryPar);
}

// Runs inside each post of QueryPar. Since parfan is overwritten here, a different trade name
// already stored for the party is replaced on the next save from this screen.
void TFormRep::QueryParBeforePost(TDataSet &dataSet)
{
    // The trade name is the name.
    dataSet.FieldByName(QStringLiteral("parfan"))
        .SetValue(dataSet.FieldByName(QStringLiteral("pardes")).Value());
    PreparaGravacaoParceiro(dataSet, DsPar, [this] {
        // The rep row is posted only in edit or insert state, since Post on a browsing dataset
        // raises an error. Its write commands are built first, with repparcod as the key, so that
        // they are ready when the post needs them.
        if (EditandoOuInserindo(QueryRep)) {
            MontaComandosGravacao(DsRep, QStringLiteral("rep"),
                                  Variant(QStringLiteral("repparcod")));
            QueryRep->Post();
        }
    });
}

void TFormRep::SincronizaParceiro(const Variant &codigo)
{
    ReabreParceiro(QueryPar, codigo);
}
