/*
 * Records a correction letter for an invoice: the user picks a document, types new values beside
 * the current ones, and the pairs are handed to GravaCartaCorrecao. A TTextos value supplies the
 * SQL, captions and field names, so the same form also serves a service document, which has no
 * dates and no CST. Loading has a fixed order: CarregaDocumento clears the fields, CarregaAtuais
 * fills the current values, and CarregaUltimaCarta lays the last letter over them. The edit state
 * of QueryNF is the form's mode: Novo enters it, saving or giving up cancels it, and the dataset
 * events call AjustaModo to lock or unlock the controls. New CFOP and CST values live in the
 * cached rows of QueryNFI until DadosDigitados collects them.
 */
#include "invoicing/operations/FormNFCCe.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Becomes null by itself when the form is destroyed, so it must be tested before use.
QPointer<TFormNFCCe> FormNFCCe;

namespace {

// The CFOP and the CST each have two queries: the one by code matches exactly and returns the
// description alone, while the list matches descriptions with like and returns the code first and
// the description second. BuscaPorCodigo takes both, the listing button the second.
const QString SQLCFOPCodigoCarta = QStringLiteral("select cfopdes from cfop where cfopcod= :0 ");
const QString SQLCFOPListaCarta =
    QStringLiteral("select cfopcod as Código, cast(cfopdes as varchar(254)) as Descrição from "
                   "cfop where cast(cfopdes as varchar(254)) like :0 order by cfopdes");
const QString SQLCSTCodigoCarta = QStringLiteral(
    "select cast(csttributacao as varchar(254)) as Descricao from cst where cstcod=:0");
const QString SQLCSTListaCarta =
    QStringLiteral("select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao from "
                   "cst where csttributacao like :0 order by cstcod,csttributacao;");

void PoeRotuloCarta(QGridLayout *grade, int linha, int coluna, const QString &texto, QWidget *pai)
{
    auto *l = new TLabel(pai);
    l->SetCaption(texto);
    grade->addWidget(l, linha, coluna);
}

// The name is set as well as the parent because controls made in code have no name of their own.
TEdit *CriaEditCarta(QWidget *pai, const QString &nome)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    return e;
}

TMemo *CriaMemoCarta(QWidget *pai, const QString &nome)
{
    auto *m = new TMemo(pai);
    m->SetName(nome);
    m->setMaximumHeight(80);
    return m;
}

// The drop-down list style keeps the user to the given items, so the text read back for
// LetraFreteCarta is CIF, FOB or blank.
TComboBox *CriaFreteCarta(QWidget *pai, const QString &nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(nome);
    c->SetStyle(csDropDownList);
    for (const QString &i : itens)
        c->Items().Add(i);
    return c;
}

} // namespace

// Gives the company as an SQL expression that reads the session setting, to be spliced into other
// queries. When the setting is missing or blank it yields null, so a comparison with it matches no
// row instead of showing another company's documents.
QString TFormNFCCe::SQLEmpresaSessao()
{
    return QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");
}

// Builds a join that gives one address per party: the delivery address from cli for a client, and
// the address from par when the party has no row in cli. The not exists keeps a client from coming
// back twice through the union. The argument is spliced in as SQL text, so it must be a column of
// the outer query, such as nfparcod, and not a typed value.
QString TFormNFCCe::SQLEnderecoDestinatario(const QString &parceiro)
{
    return QStringLiteral("join (select cliparcod as endparcod, cliruaent, clibaient, clicepent, "
                          "clifoneent from cli union all select parcod, parrua, parbai, parcep, "
                          "parfone from par where not exists (select 1 from cli where cliparcod "
                          "= parcod)) e on endparcod = ") +
           parceiro;
}

// Other methods depend on the shape of these queries. SQLDescricoes returns its columns in the
// order of the edits filled by CarregaDocumento, CarregaAtuais reads SQLAtuais by position, and
// SQLItens must offer cfop_atual, cfop_novo, cst_atual and cst_novo. Reordering or renaming a
// column means changing its reader too.
TFormNFCCe::TTextos TFormNFCCe::TextosNota()
{
    TTextos t;
    t.Documento = TDocumentoCarta::Nota;
    t.Nome = QStringLiteral("FormNFCCe");
    t.Caption = QStringLiteral("Carta de Correção Eletrônica - NFCCe");
    t.TituloPainel = QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA- NFCCE [V20.10.26.01]");
    t.AbaCabecalho = QStringLiteral("Alterações relacionadas com os dados da NF");
    t.AbaItens = QStringLiteral("Alterações relacionadas com os dados dos ítens da NF");
    t.Relatorio = QStringLiteral("ov_carta_correcao_nfcce");
    t.SQLDocumento = QStringLiteral("select * from nf where nfcod = :0");
    // The new CFOP and CST are typed nulls, not columns of the invoice: they give the grid row
    // somewhere to hold a correction while it is being typed. The current ones are aliases, so the
    // controls can use the same names whatever the document's own columns are called.
    t.SQLItens = QStringLiteral(
        "select nfi.*, cast(null as integer) as cfop_novo, cast(null as varchar(5)) as "
        "cst_novo, nficstcod as cst_atual, nficfopcod as cfop_atual, prodes, proref from nfi "
        "left join pro on procod = nfiprocod where nfinfcod = :0 order by nfiseq");
    // Own fiscal invoices of the company (never a work copy).
    t.SQLNovo = QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao,nfcadhorario,"
                               "nfvl from nf join par on parcod = nfparcod join opnf on opnfcod = "
                               "nfopnfcod where cast(nfnum as varchar(254)) like :0 and "
                               "nftipoemissao = 'P' and nfcod > 0 and opnfsta <> 'G' and "
                               "opnfesp = 'NF' and nfempparcod = ") +
                SQLEmpresaSessao() + QStringLiteral(" order by nfnum");
    // Wider than the query for a new letter, with no condition on the operation's type or status:
    // tbBuscarClick shows a document without starting an edit.
    t.SQLBuscar = QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao,nfcadhorario,"
                                 "nfvl from nf join par on cast(nfnum as varchar(254)) like :0 "
                                 "and nftipoemissao = 'P' and nfempparcod = ") +
                  SQLEmpresaSessao() +
                  QStringLiteral(" and parcod = nfparcod join opnf on opnfcod = nfopnfcod "
                                 "order by nfnum");
    t.SQLDescricoes = QStringLiteral(
        "select (select parcnpjcpf from par where parcod=nfparcod) as cnpj,(select pardes from "
        "par where parcod=nfparcod) as pardes,(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta "
        "as varchar(2)) as varchar(254)) from opnf where opnfcod=nfopnfcod) as opnfdes from nf "
        "where nfcod = :0 ");
    // The client's delivery address, or the party's own for a party that is not a client.
    t.SQLAtuais = QStringLiteral("select nfcod, cliruaent, clibaient, clicepent, clifoneent, "
                                 "pardes, parfan, nfobs from nf join par on parcod = nfparcod ") +
                  SQLEnderecoDestinatario(QStringLiteral("nfparcod")) +
                  QStringLiteral(" where nfcod = :0");
    t.CampoCodigo = QStringLiteral("nfcod");
    t.CampoOperacao = QStringLiteral("nfopnfcod");
    t.CampoFrete = QStringLiteral("nftipofrete");
    t.CampoProduto = QStringLiteral("nfiprocod");
    return t;
}

TFormNFCCe::TFormNFCCe(QWidget *parent) : TFormNFCCe(TextosNota(), parent) {}

// The order matters: the controls are bound to the data sources, the events are attached to the
// controls, and AjustaModo then sets the locked state for a form with no document open.
TFormNFCCe::TFormNFCCe(const TTextos &textos, QWidget *parent) : TFormBase(parent), textos_(textos)
{
    setObjectName(textos_.Nome);
    SetCaption(textos_.Caption);
    SetKeyPreview(true);
    resize(1000, 640);
    MontaDatasets();
    MontaTela();
    LigaEventos();
    AjustaModo();
}

TFormNFCCe::~TFormNFCCe() = default;

void TFormNFCCe::MontaDatasets()
{
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SQL().SetText(textos_.SQLDocumento);
    // Its own changes are never written: the letter's save writes the corrections.
    QueryNF->SetCachedUpdates(true);
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    // With automatic editing off, typing in a bound field does not put the document in edit. That
    // leaves the explicit Edit in tbNovoClick as the way in, which is what makes the dataset's
    // state usable as the form's mode.
    DsNF->SetAutoEdit(false);

    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    QueryNFI->SQL().SetText(textos_.SQLItens);
    // The corrections posted to the items stay in these cached rows. DadosDigitados reads them
    // from there, and nothing in this form applies them to nfi.
    QueryNFI->SetCachedUpdates(true);
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    DsNFI->SetAutoEdit(false);
}

// Controls that a service document lacks are left null: both dates, and the CST fields with their
// button and description. Code that touches them elsewhere has to test the pointer or Servico()
// first.
void TFormNFCCe::MontaTela()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    tbNovo = ToolBar1->AddButton(QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbBuscar = ToolBar1->AddButton(QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"));
    tbGravar = ToolBar1->AddButton(QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    QWidget *area = Cliente();
    auto *coluna = new QVBoxLayout(area);
    coluna->setContentsMargins(4, 4, 4, 4);
    PanelTitulo = new TPanel(area);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(textos_.TituloPainel);
    PanelTitulo->setMinimumHeight(28);
    coluna->addWidget(PanelTitulo);

    // The document's header, read only.
    GroupBoxNF = new TGroupBox(area);
    GroupBoxNF->SetName(QStringLiteral("GroupBoxNF"));
    GroupBoxNF->SetCaption(Servico() ? QStringLiteral("Nota de Serviço")
                                     : QStringLiteral("Nota Fiscal"));
    auto *grade = new QGridLayout(GroupBoxNF);
    // Binds a header field to DsNF and makes it read only, since the document itself is not
    // changed by a correction letter.
    const auto campo = [this](const char *nome, const QString &coluna, int largura) {
        TDBEdit *e = CriaCampoPV(GroupBoxNF, QString::fromLatin1(nome), DsNF, coluna, largura);
        e->SetReadOnly(true);
        return e;
    };
    const QString prefixo = Servico() ? QStringLiteral("serv") : QStringLiteral("nf");
    DBEditCodigo = campo("DBEditCodigo", textos_.CampoCodigo, 90);
    DBEditNum =
        campo("DBEditNum", Servico() ? QStringLiteral("servnfnum") : QStringLiteral("nfnum"), 90);
    DBEditSerie = campo("DBEditSerie",
                        Servico() ? QStringLiteral("servnfserie") : QStringLiteral("nfserie"), 50);
    DBEditOpNF = campo("DBEditOpNF", textos_.CampoOperacao, 70);
    DBEditCadHorario = campo("DBEditCadHorario", prefixo + QStringLiteral("cadhorario"), 150);
    EditOpNFDes = CriaExibicao(GroupBoxNF, QStringLiteral("EditOpNFDes"));
    EditForDes = CriaExibicao(GroupBoxNF, QStringLiteral("EditForDes"));
    EditCNPJ = CriaExibicao(GroupBoxNF, QStringLiteral("EditCNPJ"));
    PoeRotuloCarta(grade, 0, 0, QStringLiteral("Código"), GroupBoxNF);
    grade->addWidget(DBEditCodigo, 0, 1);
    PoeRotuloCarta(grade, 0, 2, QStringLiteral("Número"), GroupBoxNF);
    grade->addWidget(DBEditNum, 0, 3);
    PoeRotuloCarta(grade, 0, 4, QStringLiteral("Série"), GroupBoxNF);
    grade->addWidget(DBEditSerie, 0, 5);
    PoeRotuloCarta(grade, 0, 6, QStringLiteral("Cadastro"), GroupBoxNF);
    grade->addWidget(DBEditCadHorario, 0, 7);
    // Set to null before the test so that LigaEventos can tell whether the exit date exists.
    DBEditDtEmi = nullptr;
    DBEditDtSai = nullptr;
    if (!Servico()) {
        DBEditDtEmi = campo("DBEditDtEmi", QStringLiteral("nfdtemi"), 90);
        DBEditDtSai = campo("DBEditDtSai", QStringLiteral("nfdtsai"), 90);
        PoeRotuloCarta(grade, 1, 6, QStringLiteral("Emissão"), GroupBoxNF);
        grade->addWidget(DBEditDtEmi, 1, 7);
        PoeRotuloCarta(grade, 2, 6, QStringLiteral("Saída"), GroupBoxNF);
        grade->addWidget(DBEditDtSai, 2, 7);
    }
    PoeRotuloCarta(grade, 1, 0, QStringLiteral("Operação"), GroupBoxNF);
    grade->addWidget(DBEditOpNF, 1, 1);
    grade->addWidget(EditOpNFDes, 1, 2, 1, 4);
    PoeRotuloCarta(grade, 2, 0,
                   Servico() ? QStringLiteral("Cliente") : QStringLiteral("Destinatário"),
                   GroupBoxNF);
    grade->addWidget(EditForDes, 2, 1, 1, 3);
    PoeRotuloCarta(grade, 2, 4, QStringLiteral("CNPJ/CPF"), GroupBoxNF);
    grade->addWidget(EditCNPJ, 2, 5);
    coluna->addWidget(GroupBoxNF);

    PageControl1 = new TPageControl(area);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheetNF = PageControl1->AddPage(textos_.AbaCabecalho);
    TabSheetNF->SetName(QStringLiteral("TabSheetNF"));
    TabSheetItens = PageControl1->AddPage(textos_.AbaItens);
    TabSheetItens->SetName(QStringLiteral("TabSheetItens"));
    coluna->addWidget(PageControl1, 1);

    // Current values (read only) beside the new ones.
    auto *pares = new QGridLayout(TabSheetNF);
    PoeRotuloCarta(pares, 0, 1, QStringLiteral("Atual"), TabSheetNF);
    PoeRotuloCarta(pares, 0, 2, QStringLiteral("Novo"), TabSheetNF);
    struct TPar
    {
        const char *Rotulo;
        QWidget *Atual;
        QWidget *Novo;
    };
    EditEnderecoAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditEnderecoAtual"));
    EditEnderecoNovo = CriaEditCarta(TabSheetNF, QStringLiteral("EditEnderecoNovo"));
    EditBairroAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditBairroAtual"));
    EditBairroNovo = CriaEditCarta(TabSheetNF, QStringLiteral("EditBairroNovo"));
    EditCEPAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditCEPAtual"));
    EditCEPNovo = CriaEditCarta(TabSheetNF, QStringLiteral("EditCEPNovo"));
    EditFoneAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditFoneAtual"));
    EditFoneNovo = CriaEditCarta(TabSheetNF, QStringLiteral("EditFoneNovo"));
    // The current freight has two choices, but the new one starts with a blank item, so position 0
    // means that no correction was chosen. LimpaNovos relies on this when it selects 0 for the new
    // value and -1, nothing selected, for the current one.
    cbTipoFreteAtual = CriaFreteCarta(TabSheetNF, QStringLiteral("cbTipoFreteAtual"),
                                      {QStringLiteral("CIF"), QStringLiteral("FOB")});
    cbTipoFreteAtual->SetEnabled(false);
    cbTipoFreteNovo = CriaFreteCarta(TabSheetNF, QStringLiteral("cbTipoFreteNovo"),
                                     {QString(), QStringLiteral("CIF"), QStringLiteral("FOB")});
    EditRazaoAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditRazaoAtual"));
    EditRazaoNova = CriaEditCarta(TabSheetNF, QStringLiteral("EditRazaoNova"));
    EditFantasiaAtual = CriaEditCarta(TabSheetNF, QStringLiteral("EditFantasiaAtual"));
    EditFantasiaNova = CriaEditCarta(TabSheetNF, QStringLiteral("EditFantasiaNova"));
    MemoObsAtual = CriaMemoCarta(TabSheetNF, QStringLiteral("MemoObsAtual"));
    MemoObsNova = CriaMemoCarta(TabSheetNF, QStringLiteral("MemoObsNova"));
    const TPar linhas[] = {{"Endereço", EditEnderecoAtual, EditEnderecoNovo},
                           {"Bairro", EditBairroAtual, EditBairroNovo},
                           {"CEP", EditCEPAtual, EditCEPNovo},
                           {"Fone", EditFoneAtual, EditFoneNovo},
                           {"Tipo de Frete", cbTipoFreteAtual, cbTipoFreteNovo},
                           {"Razão Social", EditRazaoAtual, EditRazaoNova},
                           {"Fantasia", EditFantasiaAtual, EditFantasiaNova},
                           {"Observação", MemoObsAtual, MemoObsNova}};
    // Row 0 holds the headings Atual and Novo, so the pairs start at row 1. After the eight pairs
    // linha is 9, and that empty row receives the stretch below, which keeps the fields together
    // at the top.
    int linha = 1;
    for (const TPar &p : linhas) {
        PoeRotuloCarta(pares, linha, 0, QString::fromUtf8(p.Rotulo), TabSheetNF);
        pares->addWidget(p.Atual, linha, 1);
        pares->addWidget(p.Novo, linha, 2);
        ++linha;
    }
    for (TEdit *e : {EditEnderecoAtual, EditBairroAtual, EditCEPAtual, EditFoneAtual,
                     EditRazaoAtual, EditFantasiaAtual})
        e->SetReadOnly(true);
    MemoObsAtual->SetReadOnly(true);
    pares->setColumnStretch(1, 1);
    pares->setColumnStretch(2, 1);
    pares->setRowStretch(linha, 1);

    // The items: the grid, then the current and new CFOP and CST of the current one.
    auto *itens = new QVBoxLayout(TabSheetItens);
    DBGridNFI = CriaGradeLeitura(TabSheetItens, QStringLiteral("DBGridNFI"), DsNFI);
    if (Servico())
        AdicionaColunas(*DBGridNFI, {{"serviproservcod", "Código"},
                                     {"proref", "Referência"},
                                     {"prodes", "Descrição"},
                                     {"serviqtde", "Qtde"},
                                     {"servivltotal", "Total"}});
    else
        AdicionaColunas(*DBGridNFI, {{"nfiprocod", "Código"},
                                     {"nfiuvedes", "Embalagem"},
                                     {"proref", "Referência"},
                                     {"prodes", "Descrição"},
                                     {"nfiqtde", "Qtde"},
                                     {"nfiuvemult", "Mult"},
                                     {"nfivl", "Total"}});
    // Narrow columns but the description, which takes what is left.
    const QList<int> larguras =
        Servico() ? QList<int>{80, 120, 420, 90, 110} : QList<int>{80, 110, 110, 360, 80, 60, 110};
    // Widths go by position, so a column added or moved in the lists above needs the same change
    // in larguras: five entries for a service, seven for an invoice. The double bound stops at the
    // shorter of the two lists.
    for (int i = 0; i < larguras.size() && i < DBGridNFI->Columns().Count(); ++i)
        DBGridNFI->Columns()[i]->SetWidth(larguras[i]);
    itens->addWidget(DBGridNFI, 1);
    auto *fiscais = new QGridLayout();
    itens->addLayout(fiscais);
    DBEdit16 = CriaCampoPV(TabSheetItens, QStringLiteral("DBEdit16"), DsNFI,
                           QStringLiteral("cfop_atual"), 80);
    DBEdit16->SetReadOnly(true);
    DBEditCFOP = CriaCampoPV(TabSheetItens, QStringLiteral("DBEditCFOP"), DsNFI,
                             QStringLiteral("cfop_novo"), 80);
    DBEditCFOP->SetMaxLength(9);
    EditCFOPDes = CriaExibicao(TabSheetItens, QStringLiteral("EditCFOPDes"));
    bbCFOP = CriaBotaoPV(TabSheetItens, QStringLiteral("bbCFOP"));
    PoeRotuloCarta(fiscais, 0, 0, QStringLiteral("CFOP Atual"), TabSheetItens);
    fiscais->addWidget(DBEdit16, 0, 1);
    PoeRotuloCarta(fiscais, 0, 2, QStringLiteral("CFOP Novo"), TabSheetItens);
    fiscais->addWidget(DBEditCFOP, 0, 3);
    fiscais->addWidget(bbCFOP, 0, 4);
    fiscais->addWidget(EditCFOPDes, 0, 5);
    // Cleared first because AjustaModo, LigaEventos and DescricoesItem test these pointers to tell
    // whether the document has a CST.
    DBEdit17 = nullptr;
    DBEditCST = nullptr;
    EditCSTDes = nullptr;
    bbCST = nullptr;
    if (!Servico()) {
        DBEdit17 = CriaCampoPV(TabSheetItens, QStringLiteral("DBEdit17"), DsNFI,
                               QStringLiteral("cst_atual"), 80);
        DBEdit17->SetReadOnly(true);
        DBEditCST = CriaCampoPV(TabSheetItens, QStringLiteral("DBEditCST"), DsNFI,
                                QStringLiteral("cst_novo"), 80);
        DBEditCST->SetMaxLength(5);
        EditCSTDes = CriaExibicao(TabSheetItens, QStringLiteral("EditCSTDes"));
        bbCST = CriaBotaoPV(TabSheetItens, QStringLiteral("bbCST"));
        PoeRotuloCarta(fiscais, 1, 0, QStringLiteral("CST Atual"), TabSheetItens);
        fiscais->addWidget(DBEdit17, 1, 1);
        PoeRotuloCarta(fiscais, 1, 2, QStringLiteral("CST Novo"), TabSheetItens);
        fiscais->addWidget(DBEditCST, 1, 3);
        fiscais->addWidget(bbCST, 1, 4);
        fiscais->addWidget(EditCSTDes, 1, 5);
    }
    fiscais->setColumnStretch(5, 1);
}

// Attaches the handlers once the controls exist. Nothing is open yet, so no dataset event fires
// while the wiring is incomplete.
void TFormNFCCe::LigaEventos()
{
    tbNovo->OnClick = {this, &TFormNFCCe::tbNovoClick};
    tbBuscar->OnClick = {this, &TFormNFCCe::tbBuscarClick};
    tbGravar->OnClick = {this, &TFormNFCCe::tbGravarClick};
    tbImprimir->OnClick = {this, &TFormNFCCe::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    OnCloseQuery = {this, &TFormNFCCe::FormCloseQuery};

    const auto modo = [this](TDataSet &) { AjustaModo(); };
    // Each event that can change the state of QueryNF recomputes the mode, so methods that call
    // Edit, Cancel, Open or Close need not touch the buttons themselves.
    for (TDataSetNotifyEvent *e : {&QueryNF->AfterOpen, &QueryNF->AfterClose, &QueryNF->AfterEdit,
                                   &QueryNF->AfterPost, &QueryNF->AfterCancel})
        *e = {this, modo};
    // Items are only corrected: never added or removed.
    QueryNFI->BeforeInsert = {this, [](TDataSet &) { Abort(); }};
    QueryNFI->BeforeDelete = {this, [](TDataSet &) { Abort(); }};
    // The descriptions depend on the current row, so they are looked up again both when the items
    // are opened and when the cursor moves.
    QueryNFI->AfterScroll = {this, [this](TDataSet &) { DescricoesItem(); }};
    QueryNFI->AfterOpen = {this, [this](TDataSet &) { DescricoesItem(); }};

    // The item is put in edit on entry because DsNFI does not start an edit by itself; without
    // this the field would not accept a new code.
    DBEditCFOP->OnEnter = {this, [this](QObject *s) {
                               ItemEmEdicao();
                               RegistraCodigoEntrada(s, {EditCFOPDes});
                           }};
    DBEditCFOP->OnChange = {this, [this](QObject *s) { LimpaDescricoesCodigo(s, {EditCFOPDes}); }};
    // EspacoAbreListagem sees the key first and may use it up. A null key means there is nothing
    // left to filter; another key goes on to the numeric filter.
    DBEditCFOP->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                  EspacoAbreListagem(s, key, QueryNFI, bbCFOP);
                                  if (!key.isNull())
                                      FiltraTeclaNumerica(key);
                              }};
    // Leaving the field checks the typed code, while the button opens the list. Both go through
    // LookupCFOP, which does nothing outside an edit, so moving through a document that is only
    // being viewed starts no search.
    DBEditCFOP->OnExit = {this, [this](QObject *) { LookupCFOP(false); }};
    bbCFOP->OnClick = {this, [this](QObject *) { LookupCFOP(true); }};
    if (DBEditCST) {
        DBEditCST->OnEnter = {this, [this](QObject *s) {
                                  ItemEmEdicao();
                                  RegistraCodigoEntrada(s, {EditCSTDes});
                              }};
        DBEditCST->OnChange = {this,
                               [this](QObject *s) { LimpaDescricoesCodigo(s, {EditCSTDes}); }};
        DBEditCST->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                     EspacoAbreListagem(s, key, QueryNFI, bbCST);
                                     if (!key.isNull())
                                         FiltraTeclaNumerica(key);
                                 }};
        DBEditCST->OnExit = {this, [this](QObject *) { LookupCST(false); }};
        bbCST->OnClick = {this, [this](QObject *) { LookupCST(true); }};
    }
    if (DBEditDtSai)
        DBEditDtSai->OnExit = {this, [this](QObject *) { ConfereDataSaida(); }};
}

// Returns 0 when there is no document, which the callers take as nothing to load or print. The
// field name comes from textos_, so this works for both kinds of document.
int TFormNFCCe::CodigoDocumento() const
{
    return QueryNF->Active() && !QueryNF->IsEmpty()
               ? QueryNF->FieldByName(textos_.CampoCodigo).AsInteger()
               : 0;
}

// The mode of the whole form is the state of QueryNF. The items have an edit state of their own,
// which ItemEmEdicao starts only while this is true.
bool TFormNFCCe::Editando() const
{
    return QueryNF->Active() && QueryNF->State() == dsEdit;
}

// Novo, Buscar and Sair are disabled during an edit, so the letter is ended by Gravar, by Esc or
// by the question on closing. Imprimir follows the document instead of the mode and is available
// in both as long as a document is loaded.
void TFormNFCCe::AjustaModo()
{
    const bool editando = Editando();
    tbGravar->SetEnabled(editando);
    tbNovo->SetEnabled(!editando);
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbImprimir->SetEnabled(CodigoDocumento() > 0);
    bbCFOP->SetEnabled(editando);
    if (bbCST)
        bbCST->SetEnabled(editando);
    cbTipoFreteNovo->SetEnabled(editando);
    for (TEdit *e : {EditEnderecoNovo, EditBairroNovo, EditCEPNovo, EditFoneNovo, EditRazaoNova,
                     EditFantasiaNova})
        e->SetReadOnly(!editando);
    MemoObsNova->SetReadOnly(!editando);
    DBEditCFOP->SetReadOnly(!editando);
    if (DBEditCST)
        DBEditCST->SetReadOnly(!editando);
}

// Clears the current values as well as the new ones, so it must run before CarregaAtuais; called
// after it, the form would show a document with blank current values.
void TFormNFCCe::LimpaNovos()
{
    for (TEdit *e : {EditEnderecoNovo, EditBairroNovo, EditCEPNovo, EditFoneNovo, EditRazaoNova,
                     EditFantasiaNova, EditEnderecoAtual, EditBairroAtual, EditCEPAtual,
                     EditFoneAtual, EditRazaoAtual, EditFantasiaAtual})
        e->SetText(QString());
    MemoObsNova->Clear();
    MemoObsAtual->Clear();
    cbTipoFreteNovo->SetItemIndex(0);
    cbTipoFreteAtual->SetItemIndex(-1);
}

// Loads the items and the header descriptions, and ends with the correction fields blank. The
// caller goes on with CarregaAtuais. The descriptions are blanked before the lookup, so a code of
// 0 does not leave those of the previous document on screen.
void TFormNFCCe::CarregaDocumento()
{
    const int codigo = CodigoDocumento();
    QueryNFI->Close();
    QueryNFI->Params()[0].SetValue(codigo);
    QueryNFI->Open();
    EditCNPJ->SetText(QString());
    EditForDes->SetText(QString());
    EditOpNFDes->SetText(QString());
    if (codigo > 0)
        CarregaControlesSQL(textos_.SQLDescricoes, codigo, {EditCNPJ, EditForDes, EditOpNFDes});
    LimpaNovos();
}

// Reads by position: 1 to 4 are the address, district, CEP and phone, 5 and 6 the names, 7 the
// remarks; 0 is the document's code. With no row, the fields stay as LimpaNovos left them. The
// freight comes from the open document instead, through the field named in textos_.
void TFormNFCCe::CarregaAtuais()
{
    auto atuais = AbreConsultaSQL(textos_.SQLAtuais, CodigoDocumento());
    if (atuais->Eof())
        return;
    EditEnderecoAtual->SetText(atuais->Fields(1).AsString());
    EditBairroAtual->SetText(atuais->Fields(2).AsString());
    EditCEPAtual->SetText(atuais->Fields(3).AsString());
    EditFoneAtual->SetText(atuais->Fields(4).AsString());
    EditRazaoAtual->SetText(atuais->Fields(5).AsString());
    EditFantasiaAtual->SetText(atuais->Fields(6).AsString());
    MemoObsAtual->SetText(atuais->Fields(7).AsString());
    cbTipoFreteAtual->SetText(
        TextoFreteCarta(textos_.Documento, QueryNF->FieldByName(textos_.CampoFrete).AsString()));
}

// Starts the new letter from the last one, so earlier corrections are shown again and can be kept
// or changed. It overwrites both sides: the value before that letter becomes the current one and
// its correction becomes the new one. Without an earlier letter nothing is touched, and the values
// from CarregaAtuais stand.
void TFormNFCCe::CarregaUltimaCarta()
{
    const int carta = UltimaCartaCorrecao(textos_.Documento, CodigoDocumento());
    if (carta <= 0)
        return;
    auto itens = AbreConsultaSQL(
        QStringLiteral("select nfcceiitem, nfcceiitemcod, nfcceivaloranterior, nfcceivaloratual "
                       "from nfccei where nfcceinfccecod = :0 order by nfcceiseq"),
        carta);
    struct TPar
    {
        const char *Tag;
        QObject *Atual;
        QObject *Novo;
    };
    // Ties the stored tags of the letter to their pair of controls. Freight is handled apart
    // because it is stored as a letter, and CFOP and CST because they belong to an item.
    const TPar pares[] = {{"FONE_DESTINATARIO", EditFoneAtual, EditFoneNovo},
                          {"CEP_DESTINATARIO", EditCEPAtual, EditCEPNovo},
                          {"BAIRRO_DESTINATARIO", EditBairroAtual, EditBairroNovo},
                          {"ENDERECO_DESTINATARIO", EditEnderecoAtual, EditEnderecoNovo},
                          {"OBS", MemoObsAtual, MemoObsNova}};
    for (; !itens->Eof(); itens->Next()) {
        const QString tag = itens->Fields(0).AsString();
        const QString anterior = itens->Fields(2).AsString();
        const QString novo = itens->Fields(3).AsString();
        if (tag == QLatin1String("TIPO_FRETE")) {
            cbTipoFreteAtual->SetText(TextoFreteCarta(TDocumentoCarta::Nota, anterior));
            // The stored letter is turned into the text of the list: C selects CIF, F selects FOB
            // and another value selects the blank item, meaning no correction.
            cbTipoFreteNovo->SetText(novo == QLatin1String("C")   ? QStringLiteral("CIF")
                                     : novo == QLatin1String("F") ? QStringLiteral("FOB")
                                                                  : QString());
            continue;
        }
        bool achado = false;
        for (const TPar &p : pares) {
            if (tag == QLatin1String(p.Tag)) {
                DefineTextoControle(p.Atual, anterior);
                DefineTextoControle(p.Novo, novo);
                achado = true;
            }
        }
        const bool cfop = tag == QLatin1String("CFOP");
        const bool cst = tag == QLatin1String("CST_ICMS") && !Servico();
        if (achado || !(cfop || cst))
            continue; // the names are not carried over
        // The line is matched to an item by its product code. A product no longer among the items
        // is skipped and the rest of the letter is still loaded.
        if (!QueryNFI->Locate(textos_.CampoProduto, itens->Fields(1).Value()))
            continue;
        QueryNFI->Edit();
        if (cfop) {
            // A stored pair of "5102" and "5405" becomes 5102 as the current CFOP and 5405 as the
            // new one. Text that is not a number converts to 0, which DescricoesItem treats as no
            // CFOP.
            QueryNFI->FieldByName(QStringLiteral("cfop_atual")).SetValue(Variant(anterior.toInt()));
            QueryNFI->FieldByName(QStringLiteral("cfop_novo")).SetValue(Variant(novo.toInt()));
        } else {
            QueryNFI->FieldByName(QStringLiteral("cst_atual")).SetAsString(anterior);
            QueryNFI->FieldByName(QStringLiteral("cst_novo")).SetAsString(novo);
        }
        // Posted row by row, because the next Locate moves to another item and the values must be
        // in the cached row before that.
        QueryNFI->Post();
    }
    // The searches leave the cursor on the last item found, so it is taken back to the top; the
    // move also refreshes the descriptions for that item.
    QueryNFI->First();
}

// The three loads must run in this order, each building on what the one before left. Edit comes
// after them: its event calls AjustaModo, which unlocks the new values, so the user cannot type
// into fields that are still being filled. The page is selected before the focus, since a field on
// a hidden page cannot take it.
void TFormNFCCe::tbNovoClick(QObject *)
{
    if (!PesquisaRegistro(textos_.SQLNovo, DsNF, nullptr, true) || CodigoDocumento() <= 0)
        return;
    CarregaDocumento();
    CarregaAtuais();
    CarregaUltimaCarta();
    QueryNF->Edit();
    PageControl1->SetActivePage(TabSheetNF);
    if (EditEnderecoNovo->CanFocus())
        EditEnderecoNovo->SetFocus();
}

// Shows a document for viewing or printing: the last letter is not laid over the values and
// QueryNF stays out of edit, so the fields remain read only.
void TFormNFCCe::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(textos_.SQLBuscar, DsNF, nullptr, true))
        return;
    CarregaDocumento();
    if (CodigoDocumento() > 0)
        CarregaAtuais();
}

// Puts the current item in edit when the form itself is editing. The test for browse state makes a
// second call on the same row do nothing, so the entry events and the lookups can both call it. An
// empty list is left alone, as there is no row to correct.
void TFormNFCCe::ItemEmEdicao()
{
    if (Editando() && QueryNFI->Active() && !QueryNFI->IsEmpty() && QueryNFI->State() == dsBrowse)
        QueryNFI->Edit();
}

// Shows the descriptions of the new codes of the current item, not of the current ones. A CFOP of
// 0 counts as blank and runs no query.
void TFormNFCCe::DescricoesItem()
{
    const bool vazio = !QueryNFI->Active() || QueryNFI->IsEmpty();
    const int cfop = vazio ? 0 : QueryNFI->FieldByName(QStringLiteral("cfop_novo")).AsInteger();
    EditCFOPDes->SetText(
        cfop > 0
            ? RetornaValorSQL(QStringLiteral("select cfopdes from cfop where cfopcod = :0"), cfop)
                  .AsString()
            : QString());
    if (!EditCSTDes)
        return;
    // The CST is kept as text, unlike the CFOP, so leading zeros survive: "060" is looked up as
    // typed and not as 60.
    const QString cst =
        vazio ? QString() : QueryNFI->FieldByName(QStringLiteral("cst_novo")).AsString();
    EditCSTDes->SetText(
        cst.trimmed().isEmpty() ? QString() : RetornaValorSQL(SQLCSTCodigoCarta, cst).AsString());
}

// With lista true it opens the list; otherwise it checks the code typed. Leading zeros are removed
// before the comparison, so "05102" counts as 5102. A code equal to CodigoLookupAtual is not
// searched again: the lookup is simply marked as concluded.
void TFormNFCCe::LookupCFOP(bool lista)
{
    if (!Editando())
        return;
    ItemEmEdicao();
    if (lista) {
        MostraListagem(DsNFI, {DBEditCFOP}, true, true, true, SQLCFOPListaCarta, {EditCFOPDes});
        return;
    }
    if (RemoveZerosEsquerda(DBEditCFOP->Text()) != CodigoLookupAtual)
        BuscaPorCodigo(DsNFI, DBEditCFOP, {EditCFOPDes}, true, true, bbCFOP, SQLCFOPListaCarta,
                       SQLCFOPCodigoCarta);
    else {
        MemorizaDescricoes({EditCFOPDes}, u'p');
        LookupConcluido = true;
    }
}

// Works as LookupCFOP does, on the CST field and its queries. It is reached only through handlers
// attached when DBEditCST exists, so the pointers are not tested here.
void TFormNFCCe::LookupCST(bool lista)
{
    if (!Editando())
        return;
    ItemEmEdicao();
    if (lista) {
        MostraListagem(DsNFI, {DBEditCST}, true, true, true, SQLCSTListaCarta, {EditCSTDes});
        return;
    }
    if (RemoveZerosEsquerda(DBEditCST->Text()) != CodigoLookupAtual)
        BuscaPorCodigo(DsNFI, DBEditCST, {EditCSTDes}, true, true, bbCST, SQLCSTListaCarta,
                       SQLCSTCodigoCarta);
    else {
        MemorizaDescricoes({EditCSTDes}, u'p');
        LookupConcluido = true;
    }
}

// Warns about the exit date when its field is left and puts the focus back there. With either date
// blank there is nothing to compare.
void TFormNFCCe::ConfereDataSaida()
{
    const TField &emissao = QueryNF->FieldByName(QStringLiteral("nfdtemi"));
    const TField &saida = QueryNF->FieldByName(QStringLiteral("nfdtsai"));
    if (!QueryNF->Active() || emissao.IsNull() || saida.IsNull())
        return;
    QString aviso;
    // Compares days without the time: an invoice issued on the 10th at 15:00 with an exit on the
    // 10th at 08:00 passes. The next test includes the time and takes the document's nfcadhorario
    // as the upper limit, not the clock.
    if (saida.AsDateTime().date() < emissao.AsDateTime().date())
        aviso = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    else if (saida.AsDateTime() > QueryNF->FieldByName(QStringLiteral("nfcadhorario")).AsDateTime())
        aviso = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    if (aviso.isEmpty())
        return;
    MostraMensagem(aviso, MENS_ADVERTENCIA);
    if (DBEditDtSai->CanFocus())
        DBEditDtSai->SetFocus();
}

// The last check before saving: false stops the save and leaves the edit open. A missing operation
// is refused outright, while a late exit date is put to the user, whose answer becomes the result.
// A service document has no dates to check.
bool TFormNFCCe::ConfereDatas()
{
    if (QueryNF->FieldByName(textos_.CampoOperacao).IsNull()) {
        MostraMensagem(QStringLiteral("Informe a operação da nota fiscal."), MENS_ADVERTENCIA);
        return false;
    }
    if (Servico())
        return true;
    const TField &emissao = QueryNF->FieldByName(QStringLiteral("nfdtemi"));
    const TField &saida = QueryNF->FieldByName(QStringLiteral("nfdtsai"));
    if (emissao.IsNull() || saida.IsNull())
        return true;
    // Counts whole days from issue to exit. Issued on the 1st, an exit on the 4th gives 3 and
    // passes, the 5th to the 11th give 4 to 10 and the first question, and from the 12th on, 11 or
    // more, the second question applies.
    const qint64 dias = emissao.AsDateTime().date().daysTo(saida.AsDateTime().date());
    if (dias > 3 && dias < 11)
        return MostraMensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em "
                                             "três dias a data de emissão. Deseja continuar?"),
                              MENS_CONFIRMACAO) == mrYes;
    if (dias >= 11)
        return MostraMensagem(QStringLiteral("A data de saída não pode exceder em mais de dez "
                                             "dias a data de emissão! Deseja lançar mesmo assim?"),
                              MENS_CONFIRMACAO) == mrYes;
    return true;
}

// Gathers the screen into one value for GravaCartaCorrecao. Atual and Novo are filled by position,
// so the two lists must keep the same order: address, district, CEP, phone, freight, company name,
// trade name, remarks.
TDadosCarta TFormNFCCe::DadosDigitados()
{
    TDadosCarta d;
    d.Documento = textos_.Documento;
    d.Codigo = CodigoDocumento();
    d.Atual = {EditEnderecoAtual->Text(),
               EditBairroAtual->Text(),
               EditCEPAtual->Text(),
               EditFoneAtual->Text(),
               LetraFreteCarta(cbTipoFreteAtual->Text()),
               EditRazaoAtual->Text(),
               EditFantasiaAtual->Text(),
               MemoObsAtual->Text()};
    d.Novo = {EditEnderecoNovo->Text(),
              EditBairroNovo->Text(),
              EditCEPNovo->Text(),
              EditFoneNovo->Text(),
              LetraFreteCarta(cbTipoFreteNovo->Text()),
              EditRazaoNova->Text(),
              EditFantasiaNova->Text(),
              MemoObsNova->Text()};
    if (!QueryNFI->Active())
        return d;
    // Posts the item still being typed, so that its new codes are in the row before the loop moves
    // the cursor and reads the items.
    if (QueryNFI->State() == dsEdit)
        QueryNFI->Post();
    const Variant marca = QueryNFI->FieldByName(textos_.CampoProduto).Value();
    // Each item is added, corrected or not, with its current and new codes side by side. For a
    // service the packaging and the CST are left at the defaults of TItemCarta, because its query
    // is not expected to have those fields.
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        TItemCarta i;
        i.Produto = QueryNFI->FieldByName(textos_.CampoProduto).AsInteger();
        i.CfopAtual = QueryNFI->FieldByName(QStringLiteral("cfop_atual")).AsInteger();
        i.CfopNovo = QueryNFI->FieldByName(QStringLiteral("cfop_novo")).AsInteger();
        if (!Servico()) {
            i.Embalagem = QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsInteger();
            i.CstAtual = QueryNFI->FieldByName(QStringLiteral("cst_atual")).AsString();
            i.CstNovo = QueryNFI->FieldByName(QStringLiteral("cst_novo")).AsString();
        }
        d.Itens.push_back(i);
    }
    // The loop ends past the last row, so the cursor goes back to the product the user was on.
    QueryNFI->Locate(textos_.CampoProduto, marca);
    return d;
}

// Whatever the outcome, the edit is cancelled and the document read again. After a failure the
// typed corrections are therefore gone from the screen and a new letter has to be started with
// Novo.
void TFormNFCCe::Grava()
{
    try {
        const TDadosCarta dados = DadosDigitados();
        GravaCartaCorrecao(dados, Sessao.CodigoUsuario, dbvux(), this);
        // Cancel leaves the edit state without writing to the document, and its event unlocks the
        // buttons. It comes before the message, so the form is already out of the edit while the
        // message is shown.
        QueryNF->Cancel();
        MostraMensagem(QStringLiteral("Carta de Correção salva com sucesso."), MENS_INFORMACAO);
    } catch (const EAbort &) {
        QueryNF->Cancel();
    } catch (const Exception &e) {
        QueryNF->Cancel();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    // The stored values, corrected or not, are shown again.
    const int codigo = CodigoDocumento();
    QueryNF->Close();
    QueryNF->Params()[0].SetValue(codigo);
    QueryNF->Open();
    CarregaDocumento();
    CarregaAtuais();
}

// The confirmation comes before the date checks, so a refusal at either point leaves the edit and
// the typed values as they were.
void TFormNFCCe::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja salvar essa carta de correção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    if (!ConfereDatas())
        return;
    Grava();
}

// The report reads the document from the database by its code, so corrections typed but not yet
// saved are not passed to it. The user's name is found in par, under the user code of the session.
void TFormNFCCe::tbImprimirClick(QObject *)
{
    const int codigo = CodigoDocumento();
    if (codigo <= 0)
        return;
    const QString usuario =
        RetornaValorSQL(QStringLiteral("select parfan from par where parcod = :0"),
                        Sessao.CodigoUsuario)
            .AsString();
    // Parameters go as "name=value" texts, so document 123 is sent as "P_NFCOD=123". The name
    // P_NFCOD is used for a service document too.
    ExecutaJasperViewer(textos_.Relatorio,
                        {QStringLiteral("P_EMP=") + QString::number(Sessao.CodigoEmpresa),
                         QStringLiteral("P_USU=") + usuario,
                         QStringLiteral("P_NFCOD=") + QString::number(codigo)},
                        QStringLiteral("VIS"), QStringLiteral("N"));
}

// Esc closes the form when nothing is being edited. During an edit it asks first, then cancels and
// reloads, which clears the typed corrections but keeps the document on screen.
void TFormNFCCe::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!Editando()) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            QueryNF->Cancel();
            CarregaDocumento();
            CarregaAtuais();
        }
        return;
    }
    // Other keys go to the shared handler, which receives the base class's handling as a function
    // to call. Key is captured by reference, so the base sees a change the helper has made to it.
    TrataTeclasCadastro(DsNF, key, 0, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Asks only during an edit. Cancel keeps the form open, Yes goes through the same steps as the
// Gravar button, and No cancels the edit so that the dataset is back in browse state before
// FormClose closes it.
void TFormNFCCe::FormCloseQuery(QObject *, bool &canClose)
{
    if (!Editando())
        return;
    const int resposta =
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO);
    if (resposta == mrCancel)
        canClose = false;
    else if (resposta == mrYes)
        tbGravarClick(tbGravar);
    else
        QueryNF->Cancel();
}

// Closing QueryNF fires AjustaModo, so the controls must still exist at this point; the base class
// decides afterwards what happens to the form.
void TFormNFCCe::FormClose(QObject *sender, TCloseAction &action)
{
    QueryNF->Close();
    QueryNFI->Close();
    TFormBase::FormClose(sender, action);
}
