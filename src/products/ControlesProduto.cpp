/*
 * Builds the stock and tax pages of a product screen from small factories, and supplies the
 * queries that fill their descriptions and ICMS rule grid. Bound edits follow two sources, `pro`
 * for the product and `est` for its stock row, while description edits are plain controls whose
 * text is set by code. The two structs keep the created controls as members, so their
 * page-building method has to run before `MostraCreditoICMS` or `LigaLookupsCestGenero`, which use
 * those pointers. Qt parents own the widgets; the structs only point to them.
 */
#include "products/ControlesProduto.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A data-aware edit of the stock page, read only unless `leitura` is false.
TDBEdit *EditEstoque(QWidget *pai, const char *nome, const char *campo, TDataSource *fonte,
                     bool leitura = true)
{
    // The default is read only, so a caller that wants typing must pass false explicitly.
    TDBEdit *e = CriaDBEditCampo(pai, fonte, QString::fromLatin1(nome), QString::fromLatin1(campo));
    e->setMaximumWidth(150);
    e->SetReadOnly(leitura);
    return e;
}

// One table row for `GrupoCampos` and the last-entry grid. Captions hold accents and are read as
// UTF-8; control and field names are read as Latin-1, so keep those plain ASCII.
struct TCampoRotulado
{
    const char *Rotulo, *Nome, *Campo;
};

// A group box of labelled edits over `fonte`, one under the other, read only unless `leitura`
// is false.
TGroupBox *GrupoCampos(QWidget *pai, const char *nome, const char *titulo, TDataSource *fonte,
                       std::initializer_list<TCampoRotulado> campos, bool leitura = true)
{
    // Labels go in column 0 and edits in column 1, one grid row per entry from row 0. A caller can
    // therefore append its own controls from the row equal to the number of entries, as the stock
    // groups do.
    auto *g = new TGroupBox(QString::fromUtf8(titulo), pai);
    g->SetName(QString::fromLatin1(nome));
    auto *grade = new QGridLayout(g);
    int linha = 0;
    for (const TCampoRotulado &c : campos)
        PoeRotulado(grade, linha++, 0, QString::fromUtf8(c.Rotulo),
                    EditEstoque(g, c.Nome, c.Campo, fonte, leitura));
    return g;
}

} // namespace

// The label's parent is the widget that holds the layout, so the layout must already be installed
// on one. A pair takes two columns: the next pair on the same row starts at `coluna + 2`.
void PoeRotulado(QGridLayout *grade, int linha, int coluna, const QString &rotulo,
                 QWidget *controle)
{
    grade->addWidget(new TLabel(rotulo, grade->parentWidget()), linha, coluna);
    grade->addWidget(controle, linha, coluna + 1);
}

TDBRadioGroup *CriaRadioTipoProduto(QWidget *pai, const char *nome, TDataSource *pro)
{
    // Captions and stored values are matched by position, so both lists must keep the same order:
    // the second caption, "Cesta Básica", stores CB.
    return NovoDBRadio(
        pai, nome, QStringLiteral("Tipo"), pro, "protipo",
        {QStringLiteral("Produto"), QStringLiteral("Cesta Básica"), QStringLiteral("Kit")},
        {QStringLiteral("PR"), QStringLiteral("CB"), QStringLiteral("KT")});
}

TComboBox *CriaComboPercentualValor(QWidget *pai, const char *nome)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->Items().Add(QStringLiteral("Percentual"));
    c->Items().Add(QStringLiteral("Valor"));
    // The choice is set after the items are added, because index 0 does not exist in an empty
    // list. Code that reads the index depends on Percentual being 0 and Valor 1.
    c->SetItemIndex(0);
    return c;
}

TDBRadioGroup *CriaRadioEmbalagemDANFE(QWidget *pai, const char *nome, TDataSource *pro)
{
    // Captions and values pair by position here as well: "Venda" stores V and "Principal" stores
    // P.
    return NovoDBRadio(pai, nome, QStringLiteral("Embalagem utilizada na impressão do DANFE"), pro,
                       "prouvenf", {QStringLiteral("Venda"), QStringLiteral("Principal")},
                       {QStringLiteral("V"), QStringLiteral("P")});
}

TGroupBox *CriaGrupoMarcas(QWidget *pai, const QString &nome, const QString &titulo,
                           const QList<TMarcaCampo> &marcas)
{
    auto *g = new TGroupBox(titulo, pai);
    g->SetName(nome);
    auto *l = new QVBoxLayout(g);
    for (const TMarcaCampo &m : marcas) {
        TDBCheckBox *c = NovoDBCheck(g, m.Nome, m.Fonte, m.Campo, m.Texto);
        l->addWidget(c);
        // A mark without a destination still gets its check box; the screen just keeps no pointer
        // to it.
        if (m.Destino)
            *m.Destino = c;
    }
    return g;
}

// Column n of the select fills control n of the list, so a change to one order needs the same
// change in the other. The company condition on `est` sits in the join, not in the where clause: a
// product without a stock row in this company still returns a row, with the descriptions that
// depend on `est` empty. `emp` is an inner join, so the company itself must exist.
void CarregaDescricoesProduto(int procod, const QList<QWidget *> &descricoes)
{
    // The code 0 is handled without a query and empties each control, so the previous product's
    // descriptions don't linger on the screen.
    if (procod == 0) {
        for (QWidget *w : descricoes)
            DefineTextoControle(w, QString());
        return;
    }
    // The company's tax regime only narrows the PIS/COFINS description: a company without one
    // still shows every other description.
    CarregaControlesSQL(
        QStringLiteral(
            "select (select scatdes from scat where proscatcod=scatcod), (select catdes from cat "
            "where catcod = procatcod), (select secpdes from secp where secpcod = prosecpcod), "
            "(select deppdes from depp where deppcod = prodeppcod), (select marcasdes from "
            "marcas where marcascod = promarcascod), (select appdes from app where "
            "appcod=estappcod), (select cedes from ce where cecod=estcecod), (select famdes from "
            "fam where famcod=profamcod), (select ncmdes from ncm where ncmnum=proncm limit 1), "
            "(select cast(cestdes as varchar(100)) from cest where cestnum = procest limit 1), "
            "(select cast(gendes as varchar(254)) from genero where gencod = estgenero limit 1), "
            "(select pardes from par where parcod = procadusuparcod), (select pardes from par "
            "where parcod = proaltusuparcod), (select cast(cst_ipides as varchar(254)) from "
            "cst_ipi where cst_ipicod = estcstipicod limit 1), (select "
            "cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins where "
            "cstpiscofinscod = estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod "
            "limit 1) from pro join emp on empparcod = :0 left join regtrib on regtribcod = "
            "empregtribcod left join est on estprocod = procod and estempparcod = empparcod "
            "where procod = :1"),
        VarArrayOf({Sessao.CodigoEmpresa, procod}), descricoes);
}

// Only prepares the query; the caller sets parameter :0 and opens it. The joins multiply rows,
// since product rules and NCM rules are not matched by state and several companies may share a
// regime. `distinct` folds the repeats: two differing, fully filled product rules joined to three
// NCM rules give six rows, `coalesce` takes the product's values in each, and two rows remain.
TQuery *CriaQueryTribE(QObject *dono)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QStringLiteral("QTribE"));
    // Each piece is its own SQL line. Some, such as "from pro", start without a space and rely on
    // the line break to separate them from the piece before.
    for (const char *linha :
         {"select ", "distinct regtribcod,regtribdes,",
          "coalesce(tribprouforig,tribuforig) as tribuforig,coalesce(tribproufdest,tribufdest) as "
          "tribufdest,",
          "gtcfopcod,gtcod as tribgtcod,gtdes,gtaliqicms", "from pro",
          "  left join tribpro on procod=tribproprocod", "  left join trib on proncm=tribncm",
          "  left join emp on empregtribcod=coalesce(tribproregtribcod,tribregtribcod)",
          "  left join regtrib on regtribcod=coalesce(tribproregtribcod,tribregtribcod)",
          "  left join gt on gtcod=coalesce(tribprogtcod,tribgtcod)", "where procod=:0",
          "order by regtribcod,tribuforig,tribufdest"})
        q->SQL().Add(QString::fromLatin1(linha));
    return q;
}

// Fills a page that has no layout yet. The page grid has three columns: quantities and costs on
// the left, address in the middle, last purchase and the two user groups on the right, with the
// last entry across the bottom.
void TControlesEstoqueProduto::CriaGruposEstoque(QWidget *p, TDataSource *pro, TDataSource *est,
                                                 const TNomesEstoqueProduto &nomes)
{
    GradeEstoque = new QGridLayout(p);
    // These seven entries take rows 0 to 6 of the group; the editable fields below are placed by
    // fixed row numbers that follow on from them.
    GroupBoxEstoque = GrupoCampos(p, "GroupBoxEstoque", "Estoque", est,
                                  {{"Físico", "DBEditEstQtde", "estqtde"},
                                   {"Reservado (Ven)", "DBEditEstQtdeRes", "estqtderes"},
                                   {"Bloqueado (Entr)", "DBEditEstQtdeBloq", "estqtdebloq"},
                                   {"Pendente (Dev)", "DBEditEstQtdePend", "estqtdepend"},
                                   {"DISPONÍVEL", "DBEditQtdeDisp", "qtdedisp"},
                                   {"Divergência (Sep)", "DBEditEstQtdeDiverg", "estqtdediverg"},
                                   {"Est. a Chegar", "DBEditEstQtdeCompra", "estqtdecompra"}});
    // The cast holds because `GrupoCampos` always gives its box a `QGridLayout`.
    auto *ge = static_cast<QGridLayout *>(GroupBoxEstoque->layout());
    // Created outside the table because they are editable, unlike the quantities above, and
    // because the screen needs pointers to them.
    DBEditEstQtdeMin = EditEstoque(GroupBoxEstoque, "DBEditEstQtdeMin", "estqtdemin", est, false);
    DBEditEstQtdePontoPed =
        EditEstoque(GroupBoxEstoque, "DBEditEstQtdePontoPed", "estqtdepontoped", est, false);
    // Adding an entry to the table above means moving rows 7, 8 and 9 down, or two controls would
    // share a cell.
    PoeRotulado(ge, 7, 0, QStringLiteral("Est. Mínimo"), DBEditEstQtdeMin);
    PoeRotulado(ge, 8, 0, QStringLiteral("Pt. de Pedido"), DBEditEstQtdePontoPed);
    // This one is bound to `pro`, not `est`: it belongs to the product itself, not to its stock
    // row.
    PoeRotulado(ge, 9, 0, QStringLiteral("Prazo de validade"),
                EditEstoque(GroupBoxEstoque, "DBEditProQtDiaVenc", "proqtdiavenc", pro, false));
    // Spans three rows so that the shorter groups in the other columns can stack beside it.
    GradeEstoque->addWidget(GroupBoxEstoque, 0, 0, 3, 1);

    // The same field is shown again in the last-entry group as "Custo Real Atual", beside the
    // calculated cost of the entry.
    GroupBoxCustos = GrupoCampos(p, "GroupBoxCustos", "Custos", est,
                                 {{"Real", "DBEditEstCustoReal", "estcustoreal"}});
    GradeEstoque->addWidget(GroupBoxCustos, 3, 0);

    // The final false makes the whole address group editable.
    GroupBoxEndereco = GrupoCampos(p, "GroupBoxEndereco", "Endereço", est,
                                   {{"Endereço resumido", "DBEditEstEndResumido", "estendresumido"},
                                    {"Depósito", "DBEditEstEndDeposito", "estenddeposito"},
                                    {"Rua", "DBEditEstEndRua", "estendrua"},
                                    {"Prédio", "DBEditEstEndPredio", "estendpredio"},
                                    {"Nível", "DBEditEstEndNivel", "estendnivel"},
                                    {"Apto", "DBEditEstEndApto", "estendapto"}},
                                   false);
    GradeEstoque->addWidget(GroupBoxEndereco, 0, 1);

    GroupBoxUltimaEntrada = new TGroupBox(QStringLiteral("Última Entrada"), p);
    GroupBoxUltimaEntrada->SetName(QStringLiteral("GroupBoxUltimaEntrada"));
    // Kept as a member so that a screen can add its own pairs to this group after the call.
    GradeUltimaEntrada = new QGridLayout(GroupBoxUltimaEntrada);
    QWidget *u = GroupBoxUltimaEntrada;
    const TCampoRotulado ultima[] = {
        {"Data", "DBEditEstDtUltEntr", "estdtultentr"},
        {"Quantidade", "DBEditEstQtdeUltEntr", "estqtdeultentr"},
        {"Nota Fiscal", "DBEditEstNfUltEntr", "estnfultentr"},
        {"Vl.Aquisição", "DBEditEstVlNfUltEntr", "estvlnfultentr"},
        {"Fornecedor", "DBEditEstForUltEntr", "estforparcodultentr"},
        {"Sub. Trib", "DBEditEstVlStUltEntr", "estvlstultentr"},
        {"Outros", "DBEditEstVlOutrosUltEntr", "estvloutrosultentr"},
        {"IPI", "DBEditEstVlIpiUltEntr", "estvlipiultentr"},
        {"Custo Compra", "DBEditEstCustoCompra", "estcustocompra"},
        {"Frete", "DBEditEstVlFreteUltEntr", "estvlfreteultentr"},
        {"Vlr Desconto", "DBEditEstVlDescUltEntr", "estvldescultentr"},
        {"Outras Desp. Forn.", "DBEditEstVlOutrosDespForn", "estvloutrosdespfornultentr"},
        {"Créd PIS/COFINS Perc.(%)", "DBEditCredPisCofinsPerc", "estperccredpiscofinsultentr"},
        {"Créd PIS/COFINS Vlr (R$)", "DBEditCredPisCofinsVl", "estvlcredpiscofinsultentr"},
        {"Custo Real Entrada", "DBEditCustoRealCalculado", "custorealCalculado"},
        {"Custo Real Atual", "DBEditCustoRealAtual", "estcustoreal"}};
    int i = 0;
    for (const TCampoRotulado &c : ultima) {
        // Fills downwards, eight to a column, with two grid columns per pair. Entry 9, "Frete",
        // goes to row 9 % 8 = 1 and column (9 / 8) * 2 = 2. The sixteen entries end in columns 2
        // and 3; a seventeenth would land on the ICMS credit at column 4.
        PoeRotulado(GradeUltimaEntrada, i % 8, (i / 8) * 2, QString::fromUtf8(c.Rotulo),
                    EditEstoque(u, c.Nome, c.Campo, est));
        ++i;
    }
    // These two are made apart from the table because the screen chooses their names and
    // `MostraCreditoICMS` needs their pointers.
    DBEditCredICMSPerc = EditEstoque(u, nomes.CredICMSPerc, "estperccredicmsultentr", est);
    DBEditCredICMSVl = EditEstoque(u, nomes.CredICMSVl, "estvlcredicmsultentr", est);
    PoeRotulado(GradeUltimaEntrada, 0, 4, QStringLiteral("Créd ICMS Perc(%)"), DBEditCredICMSPerc);
    PoeRotulado(GradeUltimaEntrada, 1, 4, QStringLiteral("Créd ICMS Vlr (R$)"), DBEditCredICMSVl);
    GradeEstoque->addWidget(GroupBoxUltimaEntrada, 4, 0, 1, 3);

    GroupBoxUltimaCompra =
        GrupoCampos(p, "GroupBoxUltimaCompra", "Última Compra", est,
                    {{"Data", "DBEditEstDtUltCompra", "estdtultcompra"},
                     {"Fornecedor", "DBEditEstForUltCompra", "estforparcodultcompra"},
                     {"Quantidade", "DBEditEstQtdeUltCompra", "estqtdeultcompra"}});
    GradeEstoque->addWidget(GroupBoxUltimaCompra, 0, 2);

    // Builds one group with a bound date on row 0 and an unbound user name on row 1. `edit` is a
    // reference to the struct's pointer, so the assignment inside fills the member.
    auto usuario = [&](const char *nome, const char *titulo, const char *nomeData,
                       const char *campoData, const char *nomeUsuario, TEdit *&edit, int linha) {
        TGroupBox *g = GrupoCampos(p, nome, titulo, pro, {{"Data", nomeData, campoData}});
        edit = CriaEditDescricao(g, QString::fromLatin1(nomeUsuario));
        PoeRotulado(static_cast<QGridLayout *>(g->layout()), 1, 0, QStringLiteral("Usuário"), edit);
        GradeEstoque->addWidget(g, linha, 2);
    };
    usuario("GroupBoxDadosCadastro", "Dados de cadastro", "DBEditProCadHorario", "procadhorario",
            nomes.CadUsuario, EditCadUsuario, 1);
    usuario("GroupBoxDadosAlteracao", "Dados de alteração", "DBEditProAltHorario", "proalthorario",
            nomes.AltUsuario, EditAltUsuario, 2);
}

// Call it after `CriaGruposEstoque`, since both pointers are null before that. Enabling does not
// make the edits writable: they were created read only, so only their look and focus change.
void TControlesEstoqueProduto::MostraCreditoICMS(bool aproveita)
{
    for (TDBEdit *e : {DBEditCredICMSPerc, DBEditCredICMSVl}) {
        e->SetEnabled(aproveita);
        e->SetColor(aproveita ? clInfoBk : clBtnFace);
    }
}

// Works in two passes: first the code edits with their descriptions and buttons are created on the
// page, then the group boxes are built and those controls are laid out inside them. Like the stock
// page, it expects a page without a layout.
TDBGrid *TControlesTributacaoProduto::CriaAbaTributacao(QWidget *p, TDataSource *pro,
                                                        TDataSource *est, TDataSource *tribE,
                                                        const QString &nomeGrade, bool creditoIPI)
{
    auto *layout = new QGridLayout(p);
    // Creates an edit, its description and its list button, and stores all three through reference
    // parameters. Nothing is placed yet; each set waits for its group below.
    auto codigo = [&](TDBEdit *&edit, const char *nome, const char *campo, TDataSource *fonte,
                      TEdit *&des, const char *nomeDes, TBitBtn *&botao, const char *nomeBotao,
                      int tamanho) {
        edit = CriaDBEditCampo(p, fonte, QString::fromLatin1(nome), QString::fromLatin1(campo),
                               tamanho);
        edit->setMaximumWidth(100);
        des = CriaEditDescricao(p, QString::fromLatin1(nomeDes));
        botao = CriaBotaoLista(p, QString::fromLatin1(nomeBotao), QString());
    };
    // NCM and CEST are read from the product, while the PIS/COFINS CST, IPI CST and gender come
    // from the stock row and so can differ between companies.
    codigo(DBEditNCM, "DBEditNCM", "proncm", pro, EditNcmDes, "EditNcmDes", bbNcm, "bbNcm", 10);
    codigo(DBEditCestCod, "DBEditCestCod", "procest", pro, EditCestDes, "EditCestDes", bbCest,
           "bbCest", 15);
    codigo(DBEditPisCofins_cst, "DBEditPisCofins_cst", "estcstpiscofinscod", est,
           EditPisCofinsCstDes, "EditPisCofinsCstDes", bbcstpiscofins, "bbcstpiscofins", 4);
    codigo(DBEditIPI_CST, "DBEditIPI_CST", "estcstipicod", est, EditIPICSTDes, "EditIPICSTDes",
           bbCST_IPI, "bbCST_IPI", 4);
    codigo(DBEditGenero, "DBEditGenero", "estgenero", est, EditGeneroDes, "EditGeneroDes", bbGenero,
           "bbGenero", 2);
    auto grupo = [&](const char *titulo, int linha, int coluna) {
        auto *gb = new TGroupBox(QString::fromUtf8(titulo), p);
        layout->addWidget(gb, linha, coluna);
        return gb;
    };
    // Binds to `est` only, so a field of the product has to be created directly, as "Ex" is.
    // `numeros` attaches the decimal input filter; pass false for fields that hold codes or free
    // text.
    auto edit = [&](QWidget *pai, const char *nome, const char *campo, bool numeros = true) {
        TDBEdit *e =
            CriaDBEditCampo(pai, est, QString::fromLatin1(nome), QString::fromLatin1(campo));
        e->setMaximumWidth(110);
        if (numeros)
            TCompCtrl::Cria(e)->AceitarDecimal();
        return e;
    };
    auto *gNcm = grupo("NCM/SH", 0, 0);
    auto *ln = new QGridLayout(gNcm);
    DBEditNCM->setParent(gNcm);
    // The controls were created on the page; adding their row to the layout of a group box makes
    // Qt move them into that box.
    ln->addLayout(LinhaControles({DBEditNCM, bbNcm, EditNcmDes}), 0, 0, 1, 3);
    // "Ex" is a field of `pro`, which is why the `edit` helper is not used here.
    DBEdit30 =
        CriaDBEditCampo(gNcm, pro, QStringLiteral("DBEdit30"), QStringLiteral("proncmex"), 2);
    DBEdit30->setMaximumWidth(40);
    PoeRotulado(ln, 1, 0, QStringLiteral("Ex"), DBEdit30);
    auto *gCest = grupo("CEST", 0, 1);
    (new QHBoxLayout(gCest))->addLayout(LinhaControles({DBEditCestCod, bbCest, EditCestDes}));
    auto *gPis = grupo("PIS/COFINS", 1, 0);
    auto *lp = new QGridLayout(gPis);
    lp->addWidget(new TLabel(QStringLiteral("CST"), gPis), 0, 0);
    // Spans columns 1 to 3, so the CST line is as wide as the two label and edit pairs on the row
    // below it.
    lp->addLayout(LinhaControles({DBEditPisCofins_cst, bbcstpiscofins, EditPisCofinsCstDes}), 0, 1,
                  1, 3);
    DBEditVlPautaPis = edit(gPis, "DBEditVlPautaPis", "estvlpautapis");
    DBEditVlPautaCofins = edit(gPis, "DBEditVlPautaCofins", "estvlpautacofins");
    // Passes false because the revenue nature is a code, not an amount.
    DBEditNatRec = edit(gPis, "DBEditNatRec", "estnatreceita", false);
    PoeRotulado(lp, 1, 0, QStringLiteral("Vl.Pauta.PIS"), DBEditVlPautaPis);
    PoeRotulado(lp, 1, 2, QStringLiteral("Vl.Pauta.COFINS"), DBEditVlPautaCofins);
    PoeRotulado(lp, 2, 0, QStringLiteral("Nat.Receita"), DBEditNatRec);
    auto *gIcms = grupo("ICMS", 1, 1);
    auto *lc = new QGridLayout(gIcms);
    DBEditVLPautaICMS = edit(gIcms, "DBEditVLPautaICMS", "estvlpautaicms");
    DBEditVlPautaST = edit(gIcms, "DBEditVlPautaST", "estvlpautast");
    DBEditVlPautaICMSNContr = edit(gIcms, "DBEditVlPautaICMSNContr", "estvlpautaicmsncontrib");
    PoeRotulado(lc, 0, 0, QStringLiteral("Vl.Pauta.ICMS"), DBEditVLPautaICMS);
    PoeRotulado(lc, 0, 2, QStringLiteral("Vl.Pauta.ST"), DBEditVlPautaST);
    PoeRotulado(lc, 1, 0, QStringLiteral("Vl.Pauta.ICMS Não Contrib"), DBEditVlPautaICMSNContr);
    DBCheckBox1 = NovoDBCheck(gIcms, "DBCheckBox1", est, "estaprovcredicms",
                              QStringLiteral("Aproveita Créd ICMS"));
    // Takes columns 2 and 3, the place of the second pair that this row doesn't have.
    lc->addWidget(DBCheckBox1, 1, 2, 1, 2);
    auto *grade = new TDBGrid(gIcms);
    grade->SetName(nomeGrade);
    // The grid only displays rules; it cannot edit them, as its rows are merged from product and
    // NCM rules.
    grade->SetDataSource(tribE);
    grade->SetReadOnly(true);
    struct TColunaTribE
    {
        const char *Campo, *Titulo;
        int Largura;
    };
    // The field names must match the output names of the query behind `tribE`. In `CriaQueryTribE`
    // the group code comes out under the alias `tribgtcod`, so `gtcod` would find no field. A "."
    // caption marks the description of the code column to its left.
    const TColunaTribE colunas[] = {{"regtribcod", "Regime", 50},  {"regtribdes", ".", 110},
                                    {"tribuforig", "UF.Orig", 50}, {"tribufdest", "UF.Dest", 50},
                                    {"gtcfopcod", "CFOP", 45},     {"tribgtcod", "Grupo Trib.", 70},
                                    {"gtdes", ".", 110},           {"gtaliqicms", "Alíq.ICMS", 60}};
    for (const TColunaTribE &coluna : colunas) {
        TColumn *c = grade->Columns().Add();
        c->SetFieldName(QString::fromLatin1(coluna.Campo));
        c->Title().SetCaption(QString::fromUtf8(coluna.Titulo));
        c->SetWidth(coluna.Largura);
    }
    // Covers all four columns below the guide values.
    lc->addWidget(grade, 2, 0, 1, 4);
    auto *gIpi = grupo("IPI", 2, 0);
    auto *lI = new QGridLayout(gIpi);
    DBEditAliqIPI = edit(gIpi, "DBEditAliqIPI", "estaliqipi");
    DBEditAliqIPI->SetHint(
        QStringLiteral("Coloque o percentual que a base de cálculo corresponderá do total"));
    PoeRotulado(lI, 0, 0, QStringLiteral("Alíquota"), DBEditAliqIPI);
    lI->addWidget(new TLabel(QStringLiteral("CST"), gIpi), 1, 0);
    lI->addLayout(LinhaControles({DBEditIPI_CST, bbCST_IPI, EditIPICSTDes}), 1, 1, 1, 3);
    DBEditVlPautaIPI = edit(gIpi, "DBEditVlPautaIPI", "estvlpautaipi");
    PoeRotulado(lI, 2, 0, QStringLiteral("Vl.Pauta"), DBEditVlPautaIPI);
    // Without this option the pointer stays null and the cell beside the IPI group stays empty, so
    // screens must test `DBCheckBoxCredIpi` before using it.
    if (creditoIPI) {
        DBCheckBoxCredIpi = NovoDBCheck(p, "DBCheckBoxCredIpi", est, "estaprovcredipi",
                                        QStringLiteral("Aproveita Créd IPI"));
        layout->addWidget(DBCheckBoxCredIpi, 2, 1);
    }
    auto *gRen = grupo("RENASEM", 3, 0);
    // The registration and the fiscal class below are created without the decimal filter, so
    // letters can be typed.
    DBEditest_renasem = edit(gRen, "DBEditest_renasem", "estrenasem", false);
    (new QHBoxLayout(gRen))->addWidget(DBEditest_renasem);
    auto *gCl = grupo("Classificação Fiscal", 3, 1);
    DBEditestclfiscal = edit(gCl, "DBEditestclfiscal", "estclassiffiscal", false);
    (new QHBoxLayout(gCl))->addWidget(DBEditestclfiscal);
    auto *gGen = grupo("Gênero", 4, 0);
    (new QHBoxLayout(gGen))->addLayout(LinhaControles({DBEditGenero, bbGenero, EditGeneroDes}));
    // Row 5 lies below the last group and takes the spare height, which keeps the groups together
    // at the top.
    layout->setRowStretch(5, 1);
    return grade;
}

// Call it after `CriaAbaTributacao`, which creates the edits and buttons wired here. The NCM,
// PIS/COFINS and IPI buttons get no lookup in this method; a screen has to connect them itself.
void TControlesTributacaoProduto::LigaLookupsCestGenero(QObject *dono)
{
    // Ties the code edit, its description and its button to one search. The description is cast to
    // a bounded varchar, to the same length used by `CarregaDescricoesProduto`, so both show the
    // same text.
    TCriadorLookup::Create(DBEditCestCod, {EditCestDes}, bbCest,
                           TCriadorSQL::Create(QStringLiteral("cest"),
                                               QStringLiteral("cestnum as CEST"),
                                               QStringLiteral("cast(cestdes as varchar(100)) as "
                                                              "Descricao"),
                                               dono)
                               ->Callback())
        ->SetFiltrarNumeros(false);
    // Same wiring for the gender, with its own table and a longer description limit of 254
    // characters.
    TCriadorLookup::Create(DBEditGenero, {EditGeneroDes}, bbGenero,
                           TCriadorSQL::Create(QStringLiteral("genero"), QStringLiteral("gencod"),
                                               QStringLiteral("cast(gendes as varchar(254)) as "
                                                              "Descricao"),
                                               dono)
                               ->Callback())
        ->SetFiltrarNumeros(false);
}
