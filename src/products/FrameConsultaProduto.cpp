/*
 * Lets the user query products in three pages: a filtered listing of the company's products, the
 * movement extract kept in a frame of its own, and the movement of one product by batch. The
 * constructor builds the widgets, datasets and lookups; the SQL of both grids is set when the user
 * clicks. The listing depends only on its filters and the session's company, while the extracts
 * also need the product given by DefineProduto. IniciaDatas sets the batch period and is not
 * called by the constructor. Printing and exporting the listing work on the rows left in QRelPro
 * by the last selection.
 */
#include "products/FrameConsultaProduto.h"
#include "core/controls/UtilTela.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "products/FrameFormProConsultaExtratoMovimentacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Makes either half of a code and description pair. The description is read-only and skipped by
// Tab, since the lookup fills it; the code stays editable and narrow.
TEdit *Edit(QWidget *pai, const char *nome, bool descricao)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (descricao) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    } else {
        e->setMaximumWidth(90);
    }
    return e;
}

// The object name and the caption are separate on purpose: the name is plain ASCII, while the
// caption may hold accents and the "&" of a shortcut key.
TBitBtn *Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

// Builds a closed list with the first item chosen, so the caller must put the neutral choice
// first. bbSelVendClick tests the index and not the text, which makes the order of the items part
// of the query logic.
TComboBox *Escolha(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    for (const QString &i : itens)
        c->Items().Add(i);
    c->SetItemIndex(0);
    return c;
}

} // namespace

// Builds the pages from the outside in, and only then the lookups and click handlers, which need
// the widgets to exist. The datasets are created without SQL, so nothing is read from the database
// tables of the listing or the batch extract until their buttons are clicked.
TFrameConsultaProduto::TFrameConsultaProduto(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameConsultaProduto"));
    auto *l = new QVBoxLayout(this);
    PageControlConsulta = new TPageControl(this);
    PageControlConsulta->SetName(QStringLiteral("PageControlConsulta"));
    l->addWidget(PageControlConsulta);
    TabRelacao = PageControlConsulta->AddPage(QStringLiteral("Relação"));
    TabExtrato = PageControlConsulta->AddPage(QStringLiteral("Extrato movimentação"));
    TabExtratoLote = PageControlConsulta->AddPage(QStringLiteral("Extrato movimentação de lote"));

    // "Relação".
    {
        // The braces around each page limit its local names: lf and colunas are declared again,
        // with other contents, in the block of the batch extract.
        QWidget *r = TabRelacao;
        auto *lr = new QVBoxLayout(r);
        auto *barra = new QHBoxLayout;
        bbSelVend = Botao(r, "bbSelVend", QStringLiteral("&Selecionar"));
        BitBtn2 = Botao(r, "BitBtn2", QStringLiteral("Imprimir"));
        BitBtn1 = Botao(r, "BitBtn1", QStringLiteral("&Exportar"));
        Panel20 = new TPanel(r);
        Panel20->SetName(QStringLiteral("Panel20"));
        // The casts give the list a single element type; a braced list that mixes TBitBtn and
        // QWidget pointers could not be deduced by the loop.
        for (QWidget *w : {static_cast<QWidget *>(bbSelVend), static_cast<QWidget *>(BitBtn2),
                           static_cast<QWidget *>(BitBtn1)})
            barra->addWidget(w);
        barra->addWidget(Panel20, 1);
        lr->addLayout(barra);
        PageControl4 = new TPageControl(r);
        PageControl4->SetName(QStringLiteral("PageControl4"));
        lr->addWidget(PageControl4, 1);
        TabFiltros = PageControl4->AddPage(QStringLiteral("Filtros"));
        TabResultados = PageControl4->AddPage(QStringLiteral("Resultados"));

        QWidget *f = TabFiltros;
        auto *lf = new QVBoxLayout(f);
        auto *gForn = new TGroupBox(QStringLiteral("Fornecedores"), f);
        auto *gf = new QGridLayout(gForn);
        EditForCod = Edit(gForn, "EditForCod", false);
        EditForDes = Edit(gForn, "EditForDes", true);
        bbForn = CriaBotaoLista(gForn, QStringLiteral("bbForn"), QStringLiteral("Fornecedores"));
        // Index 2, "Alternativo", is the one that bbSelVendClick tests to choose the supplier
        // kind; inserting an item before it would change the query without any compile error.
        cbTipoForn = Escolha(
            gForn, "cbTipoForn",
            {QStringLiteral("Todos"), QStringLiteral("Principal"), QStringLiteral("Alternativo")});
        CriaRotuloGrade(gf, 0, QStringLiteral("LabelForn"), QStringLiteral("Principal"));
        PoeLinhaCodigo(gf, 0, EditForCod, bbForn, nullptr, EditForDes);
        CriaRotuloGrade(gf, 1, QStringLiteral("LabelTipoForn"), QStringLiteral("Tipo"));
        gf->addWidget(cbTipoForn, 1, 1, Qt::AlignLeft);
        lf->addWidget(gForn);

        auto *gDep = new TGroupBox(QStringLiteral("Departamentalização"), f);
        auto *gd = new QGridLayout(gDep);
        // Holds the addresses of the frame's pointer fields, not the widgets, because the widgets
        // do not exist yet. The loops create them and store them through these addresses, so a new
        // row in a table is enough to fill three fields.
        struct T
        {
            TEdit **cod;
            TEdit **des;
            TBitBtn **botao;
            const char *nCod, *nDes, *nBotao, *rotulo;
        };
        // Ordered from the widest level to the narrowest, which is also the order of the lines on
        // screen. The labels go through fromUtf8 because of accents such as in "Seção"; the object
        // names are ASCII.
        const T niveis[] = {{&EditRelDepCod, &EditRelDepDes, &bbRelDepP, "EditRelDepCod",
                             "EditRelDepDes", "bbRelDepP", "Departamento"},
                            {&EditRelSecpCod, &EditRelSecpDes, &bbRelSec, "EditRelSecpCod",
                             "EditRelSecpDes", "bbRelSec", "Seção"},
                            {&EditRelCatCod, &EditRelCatDes, &bbRelCat, "EditRelCatCod",
                             "EditRelCatDes", "bbRelCat", "Categoria"},
                            {&EditRelScatCod, &EditRelScatDes, &bbRelSCat, "EditRelScatCod",
                             "EditRelScatDes", "bbRelSCat", "SubCategoria"}};
        int linha = 0;
        for (const T &t : niveis) {
            *t.cod = Edit(gDep, t.nCod, false);
            *t.des = Edit(gDep, t.nDes, true);
            *t.botao =
                CriaBotaoLista(gDep, QString::fromLatin1(t.nBotao), QString::fromUtf8(t.rotulo));
            CriaRotuloGrade(gd, linha, QStringLiteral("Label") + QString::fromLatin1(t.nCod),
                            QString::fromUtf8(t.rotulo));
            // The line number rises only here, after the label has used the same value, so label,
            // code, button and description share one grid row.
            PoeLinhaCodigo(gd, linha++, *t.cod, *t.botao, nullptr, *t.des);
        }
        lf->addWidget(gDep);

        auto *gOut = new TGroupBox(QStringLiteral("Outros"), f);
        auto *go = new QGridLayout(gOut);
        cbDispVenda =
            Escolha(gOut, "cbDispVenda",
                    {QStringLiteral("Indiferente"), QStringLiteral("Sim"), QStringLiteral("Não")});
        CriaRotuloGrade(go, 0, QStringLiteral("LabelDispVenda"),
                        QStringLiteral("Disponível p/ Força de Vendas"));
        go->addWidget(cbDispVenda, 0, 1, Qt::AlignLeft);
        const T outros[] = {{&EditRelCeCod, &EditRelCeDes, &bbRelCe, "EditRelCeCod", "EditRelCeDes",
                             "bbRelCe", "Cat. Comissão"},
                            {&EditRelAppCod, &EditRelAppDes, &bbRelApp, "EditRelAppCod",
                             "EditRelAppDes", "bbRelApp", "Aplicação"},
                            {&EditRelFamCod, &EditRelFamDes, &bbRelFam, "EditRelFamCod",
                             "EditRelFamDes", "bbRelFam", "Família"}};
        // Starts at 1 because row 0 of this group already holds cbDispVenda; starting at 0 would
        // lay "Cat. Comissão" over it.
        linha = 1;
        for (const T &t : outros) {
            *t.cod = Edit(gOut, t.nCod, false);
            *t.des = Edit(gOut, t.nDes, true);
            *t.botao =
                CriaBotaoLista(gOut, QString::fromLatin1(t.nBotao), QString::fromUtf8(t.rotulo));
            CriaRotuloGrade(go, linha, QStringLiteral("Label") + QString::fromLatin1(t.nCod),
                            QString::fromUtf8(t.rotulo));
            PoeLinhaCodigo(go, linha++, *t.cod, *t.botao, nullptr, *t.des);
        }
        lf->addWidget(gOut);
        lf->addStretch(1);

        // Owned by the frame, not by the page, and reused for each selection: the grid stays bound
        // to it through DsRelPro while its SQL text is replaced.
        QRelPro = new TQuery(&dbvux(), this);
        QRelPro->setObjectName(QStringLiteral("QRelPro"));
        DsRelPro = new TDataSource(this);
        DsRelPro->SetDataSet(QRelPro);
        auto *lres = new QVBoxLayout(TabResultados);
        GridAbaPro = new TDBGrid(TabResultados);
        GridAbaPro->SetName(QStringLiteral("GridAbaPro"));
        GridAbaPro->SetDataSource(DsRelPro);
        GridAbaPro->SetReadOnly(true);
        // The first text must equal a column name or alias of the SELECT in bbSelVendClick, for
        // example "st" or "fornecedor", which exist only as aliases there. The query also returns
        // cfop and csticms, which have no column in this grid.
        const std::pair<const char *, const char *> colunas[] = {{"procod", "Cod.Prod"},
                                                                 {"proref", "Referência"},
                                                                 {"prodes", "Descrição"},
                                                                 {"uvedes", "Embalagem"},
                                                                 {"uveun", "UND"},
                                                                 {"proembmaster", "Emb.Master"},
                                                                 {"aliqicms", "Aliq.ICMS"},
                                                                 {"st", "ST"},
                                                                 {"deppcod", "Cod.Dep."},
                                                                 {"deppdes", "Departamento"},
                                                                 {"secpcod", "Cod.Sec."},
                                                                 {"secpdes", "Seção"},
                                                                 {"catcod", "Cod.Categ."},
                                                                 {"catdes", "Categoria"},
                                                                 {"scatcod", "Cód.Sub."},
                                                                 {"scatdes", "Subcategoria"},
                                                                 {"proncm", "NCM"},
                                                                 {"fpeforparcod", "Cod.Forn."},
                                                                 {"fornecedor", "Fornecedor"}};
        for (const auto &c : colunas)
            AdicionaColuna(GridAbaPro, c.first, QString::fromUtf8(c.second));
        lres->addWidget(GridAbaPro);
    }

    // "Extrato movimentação".
    {
        auto *le = new QVBoxLayout(TabExtrato);
        // This page keeps its own controls in the inner frame. It must exist before DefineProduto
        // is called, since that method writes the product code straight into it.
        FrameExtrato = new TFrameFormProConsultaExtratoMovimentacao(TabExtrato);
        le->addWidget(FrameExtrato);
    }

    // "Extrato movimentação de lote".
    {
        QWidget *t = TabExtratoLote;
        auto *lt = new QVBoxLayout(t);
        auto *filtros = new TGroupBox(QStringLiteral("Filtros"), t);
        auto *lf = new QHBoxLayout(filtros);
        DTPExtLoteIni = new TDateTimePicker(filtros);
        DTPExtLoteIni->SetName(QStringLiteral("DTPExtLoteIni"));
        DTPExtLoteFim = new TDateTimePicker(filtros);
        DTPExtLoteFim->SetName(QStringLiteral("DTPExtLoteFim"));
        bbSelExtLote = Botao(filtros, "bbSelExtLote", QStringLiteral("&Selecionar"));
        bbImprExtLote = Botao(filtros, "bbImprExtLote", QStringLiteral("&Imprimir"));
        lf->addWidget(new TLabel(QStringLiteral("Período"), filtros));
        lf->addWidget(DTPExtLoteIni);
        lf->addWidget(DTPExtLoteFim);
        lf->addWidget(bbSelExtLote);
        lf->addStretch(1);
        lf->addWidget(bbImprExtLote);
        lt->addWidget(filtros);
        // Its SQL is set by bbSelExtLoteClick; until the first selection the grid has no rows to
        // show.
        QueryExtLote = new TQuery(&dbvux(), this);
        QueryExtLote->setObjectName(QStringLiteral("QueryExtLote"));
        DsExtLote = new TDataSource(this);
        DsExtLote->SetDataSet(QueryExtLote);
        DBGrid1 = new TDBGrid(t);
        DBGrid1->SetName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DsExtLote);
        DBGrid1->SetReadOnly(true);
        // These names follow the aliases of the batch query: opnf, lote, qtentr and qtsaida are
        // computed there, so renaming one in the SQL means renaming it here.
        const std::pair<const char *, const char *> colunas[] = {{"nfdtemi", "Dt.Emissão"},
                                                                 {"nfnum", "Documento"},
                                                                 {"opnf", "Natureza"},
                                                                 {"clicod", "Cód.Cli"},
                                                                 {"clides", "Cliente/Fornecedor"},
                                                                 {"mundes", "Município"},
                                                                 {"lote", "Lote"},
                                                                 {"qtentr", "Entrada"},
                                                                 {"qtsaida", "Saída"}};
        for (const auto &c : colunas)
            AdicionaColuna(DBGrid1, c.first, QString::fromUtf8(c.second));
        lt->addWidget(DBGrid1, 1);
    }

    // Lookups of the filters.
    TCriadorLookup::Create(
        EditForCod, {EditForDes}, bbForn,
        ConsultasLookup(QStringLiteral("select pardes as fornecedor,parfan from par join fpe on "
                                       "fpeforparcod = parcod and fpeforparcod =:0 "),
                        QStringLiteral("select distinct fpeforparcod,pardes as fornecedor,parfan "
                                       "as Fantasia from par join fpe on  fpeforparcod = parcod "
                                       "and pardes like :0 order by fornecedor ")));
    // In each pair the first SELECT finds the description for one exact code, and the second lists
    // codes with descriptions matching a pattern. The code is the first column of the list and the
    // description the second.
    TCriadorLookup::Create(
        EditRelCeCod, {EditRelCeDes}, bbRelCe,
        ConsultasLookup(QStringLiteral("select cedes from ce where cecod=:0"),
                        QStringLiteral("select cecod,cedes from ce where cedes like :0  order by "
                                       "cedes;")));
    TCriadorLookup::Create(
        EditRelAppCod, {EditRelAppDes}, bbRelApp,
        ConsultasLookup(QStringLiteral("select appdes from app where appcod = :0"),
                        QStringLiteral("select appcod, appdes from app where appdes like :0 "
                                       "order by appdes")));
    TCriadorLookup::Create(
        EditRelFamCod, {EditRelFamDes}, bbRelFam,
        ConsultasLookup(QStringLiteral("select famdes from fam where famcod=:0;"),
                        QStringLiteral("select famcod,famdes from fam where famdes like :0 order "
                                       "by famdes;")));
    // The four levels share one object, unlike the independent lookups above. It takes the twelve
    // widgets created by the loop over niveis, so it must stay below that loop, and its arguments
    // go level by level as code, description and button.
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        EditRelDepCod, EditRelDepDes, bbRelDepP, EditRelSecpCod, EditRelSecpDes, bbRelSec,
        EditRelCatCod, EditRelCatDes, bbRelCat, EditRelScatCod, EditRelScatDes, bbRelSCat);

    bbSelVend->OnClick = {this, &TFrameConsultaProduto::bbSelVendClick};
    BitBtn2->OnClick = {this, &TFrameConsultaProduto::BitBtn2Click};
    BitBtn1->OnClick = {this, &TFrameConsultaProduto::BitBtn1Click};
    bbSelExtLote->OnClick = {this, &TFrameConsultaProduto::bbSelExtLoteClick};
    bbImprExtLote->OnClick = {this, &TFrameConsultaProduto::bbImprExtLoteClick};
}

// Hands the product to both extracts: produto_ serves the batch page and CodigoProduto the inner
// frame. QueryExtLote is not touched, so the batch grid keeps the rows of the previous product
// until the next selection.
void TFrameConsultaProduto::DefineProduto(int procod)
{
    produto_ = procod;
    FrameExtrato->CodigoProduto = procod;
}

// One reading serves both pickers, so the period starts as a single day even if midnight passes
// between the two assignments.
void TFrameConsultaProduto::IniciaDatas()
{
    const QDate hoje = DataHoraServidor().date();
    DTPExtLoteIni->SetDate(hoje);
    DTPExtLoteFim->SetDate(hoje);
}

// The listing of the company's products with their principal packaging and the supplier of the
// chosen kind ("Alternativo" joins the alternative rows; "Todos" and "Principal" the principal
// one). Every filter value is bound.
void TFrameConsultaProduto::bbSelVendClick(QObject *)
{
    // Positional: the supplier kind of the join, the company, then the filters in order.
    const bool alternativo = cbTipoForn->ItemIndex() == 2;
    // The position in this list is the parameter number: entry 0 answers :0 (fpetipo) and entry 1
    // answers :1 (estempparcod) in the SQL below. Optional filters may only be appended after
    // these two.
    QList<Variant> params{Variant(alternativo ? QStringLiteral("A") : QStringLiteral("P")),
                          Variant(Sessao.CodigoEmpresa)};
    QString filtros;
    // Adds a condition and its value together, which keeps text and list in step; an empty or
    // blank field adds neither. A typed 0 is a real filter, and text that is not a number also
    // becomes 0 through toInt.
    auto filtro = [&](const QString &coluna, const TEdit *edit) {
        const QString texto = edit->Text().trimmed();
        if (texto.isEmpty())
            return;
        // The size is read before the value is appended, so it is the index the value will get.
        // With family 5 and supplier 12 filled in, the text gains "profamcod = :2" and
        // "fpeforparcod = :3", and the list ends as kind, company, 5, 12.
        filtros += QStringLiteral(" and ") + coluna + QStringLiteral(" = :") +
                   QString::number(params.size());
        params << Variant(texto.toInt());
    };
    // The order of these calls only decides the numbering, since each one takes the next free
    // number. The column names are fixed text from the code; what the user types goes only into
    // the values.
    filtro(QStringLiteral("estcecod"), EditRelCeCod);
    filtro(QStringLiteral("profamcod"), EditRelFamCod);
    filtro(QStringLiteral("estappcod"), EditRelAppCod);
    filtro(QStringLiteral("scatcod"), EditRelScatCod);
    filtro(QStringLiteral("catcod"), EditRelCatCod);
    filtro(QStringLiteral("secpcod"), EditRelSecpCod);
    filtro(QStringLiteral("deppcod"), EditRelDepCod);
    // Works on the supplier row already limited by :0. Supplier 12 with "Alternativo" lists the
    // products that have 12 as an alternative, not those where it is the principal.
    filtro(QStringLiteral("fpeforparcod"), EditForCod);
    // Index 0, "Indiferente", adds no condition. The two others use fixed letters, so they take no
    // parameter number and do not disturb the count.
    if (cbDispVenda->ItemIndex() == 1)
        filtros += QStringLiteral(" and estdispfv = 'S' ");
    else if (cbDispVenda->ItemIndex() == 2)
        filtros += QStringLiteral(" and estdispfv = 'N' ");
    // Inner joins drop a product that lacks a brand, a 'P' packaging, a department or a supplier
    // of the chosen kind, while missing category, section or tax data only leaves empty columns.
    // Two supplier rows of that kind give two lines for one product. The tax group set for the
    // product (tribprogtcod) wins over the one found by its NCM (tribgtcod). In "st", a null
    // gtaliqiva gives 'N', because a comparison with null is not true.
    const QString sql =
        QStringLiteral(
            "SELECT procod,prodes,uvedes,uveun,proembmaster,  gtcfopcod as cfop,gtcst as "
            "csticms,gtaliqicms as aliqicms,cast(case when gtaliqiva>0 then 'S' else 'N' end as "
            "varchar(1)) as st,  deppcod,deppdes,secpcod,secpdes,catcod,catdes,scatcod,  "
            "scatdes,proref,proncm,fpeforparcod,coalesce(parfan,pardes) as fornecedor  "
            "FROM pro join marcas on promarcascod = marcascod join uve on uveprocod = procod and "
            "uvetipo='P' join est on estprocod = procod join depp on deppcod = prodeppcod join "
            "emp on empparcod = estempparcod join fpe on fpeprocod = procod and fpeempparcod = "
            "estempparcod and fpetipo = :0 join par on parcod = fpeforparcod left join scat on "
            "scatcod = proscatcod left join cat on catcod = procatcod left join secp on secpcod "
            "= prosecpcod left join trib on tribncm = proncm and tribregtribcod = empregtribcod "
            "and tribufdest = tribuforig left join tribpro ON tribproprocod = estprocod and "
            "tribproregtribcod = empregtribcod and tribproufdest = tribprouforig left join gt ON "
            "gtcod = coalesce(tribprogtcod,tribgtcod) left join ce on cecod = estcecod WHERE "
            "estempparcod = :1") +
        filtros + QStringLiteral(" order by prodes");
    try {
        QRelPro->Close();
        QRelPro->SQL().SetText(sql);
        // The numbers also follow the order of appearance in the text, with :0 in the join, :1 in
        // the WHERE and the filters after it, so index i reaches the right parameter.
        for (int i = 0; i < params.size(); ++i)
            QRelPro->Params()[i].SetValue(params[i]);
        QRelPro->Open();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // Leaving here keeps the user on the filters page after a failure, with the values still
        // there to correct.
        return;
    }
    // Counts the lines of the result, so a product listed under two suppliers counts twice.
    Panel20->SetCaption(QStringLiteral("Qtde Total: ") + QString::number(QRelPro->RecordCount()));
    PageControl4->SetActivePage(TabResultados);
}

// Prints the result of the last selection, not the filters as they stand now. A closed query is
// tested before IsEmpty, so printing before the first selection gets the same notice as an empty
// result.
void TFrameConsultaProduto::BitBtn2Click(QObject *)
{
    if (!QRelPro->Active() || QRelPro->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    // Detaches the grid while the report runs, so that movements of the cursor in QRelPro do not
    // redraw it. Each call needs its EnableControls, or the grid would stay frozen.
    QRelPro->DisableControls();
    try {
        // Declared inside the try so that it is destroyed before the controls are enabled again,
        // on success and on failure alike. The two lists are parallel: the name "Total" goes with
        // the record count.
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(QStringLiteral("RelPro.RAV"), {QStringLiteral("Total")},
                                      {QString::number(QRelPro->RecordCount())});
    } catch (const Exception &e) {
        // The normal path enables the controls after the try; this path returns early and must do
        // it too, before the message is shown.
        QRelPro->EnableControls();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    QRelPro->EnableControls();
}

// Exports the rows held by QRelPro under a name with the current date and time. The format has no
// slashes or colons, which file names cannot hold on Windows: 14:07:09 becomes 140709. The seconds
// keep two exports of the same minute apart.
void TFrameConsultaProduto::BitBtn1Click(QObject *)
{
    ExportaParaArquivo(*QRelPro,
                       PastaDesktop() + QStringLiteral("/Listagem de Produtos ") +
                           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss")));
}

// Fills the batch grid with the invoice items of one product in the chosen period, for the
// session's company. It needs a product set through DefineProduto and leaves the result in
// QueryExtLote, which DBGrid1 shows.
void TFrameConsultaProduto::bbSelExtLoteClick(QObject *)
{
    // Zero or less means that no product is chosen; the check comes before the query is closed, so
    // an earlier result stays on screen.
    if (produto_ <= 0) {
        MostraMensagem(QStringLiteral("Selecione o produto no botão 'Buscar'. "), MENS_ADVERTENCIA);
        return;
    }
    try {
        QueryExtLote->Close();
        // Table par is joined twice, as e for the company and as c for the other party. The
        // subquery folds the batches of an item into one text, a line for each, cut at 254
        // characters; coalesce keeps a missing date or laboratory from turning the whole line
        // null. The nature of the operation picks the quantity column: an item of 12 with nature
        // 'S' gives qtentr 0 and qtsaida 12.
        QueryExtLote->SQL().SetText(QStringLiteral(
            "select e.parcod as empcod, e.pardes as empdes, e.parfan as empfan, procod, prodes, "
            "nfdtemi, nfcod, nfnum, nfcadhorario, c.parcod as clicod, c.pardes as clides, "
            "c.parfan as clifan, cast(mundes||'-'||munufsigla as varchar(80)) as mundes, "
            "cast((select string_agg('* PART: '||coalesce(lotepartida,'')||' "
            "FAB:'||coalesce(to_char(lotedtfab,'mm/yy'),'')||' VENC: '||"
            "coalesce(to_char(lotedtvenc,'mm/yy'),'')||' FAB: '||coalesce(lotelab,'')||' QT: "
            "'||trim(to_char(nfiloteqtde,'999G999G')), chr(10) order by lotecod) from nfilote "
            "join lote on lotecod = nfilotelotecod where nfilotenfcod = nfinfcod and "
            "nfilotenfiseq = nfiseq) as varchar(254)) as lote, opnftopnfcod, "
            "cast(opnftopnfcod||'-'||opnfcod as varchar(10)) as opnf, coalesce(case when "
            "opnfnat='E' then nfiqtde end,0) as qtentr, coalesce(case when opnfnat='S' then "
            "nfiqtde end,0) as qtsaida from nf join opnf on opnfcod = nfopnfcod join nfi on "
            "nfinfcod = nfcod join pro on procod = nfiprocod join par e on e.parcod = "
            "nfempparcod join par c on c.parcod = nfparcod left join mun on muncod = c.parmuncod "
            "where nfcod > 0 and DATE(nfdtemi) between :0 and :1 and nfempparcod=:2 and procod=:3 "
            "order by nfcadhorario"));
        // Both ends of the period count. The SQL compares DATE(nfdtemi), so an invoice issued in
        // the afternoon of the last day is still included.
        QueryExtLote->Params()[0].SetValue(Variant(DTPExtLoteIni->Date()));
        QueryExtLote->Params()[1].SetValue(Variant(DTPExtLoteFim->Date()));
        QueryExtLote->Params()[2].SetValue(Variant(Sessao.CodigoEmpresa));
        QueryExtLote->Params()[3].SetValue(Variant(produto_));
        QueryExtLote->Open();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// Sends the request as name=value pairs joined by "&"; company 1 and product 250 give "P_EMP=1",
// the two dates and "P_PRO=250". Values come from the pickers and produto_ at the moment of the
// click, not from QueryExtLote, so a period changed after the last selection is printed without
// being in the grid.
void TFrameConsultaProduto::bbImprExtLoteClick(QObject *)
{
    AbreGerenciadorImpressao(QStringLiteral("EXTRATO_LOTE"),
                             QStringLiteral("P_EMP=") + QString::number(Sessao.CodigoEmpresa) +
                                 QStringLiteral("&P_DTDE=") +
                                 DTPExtLoteIni->Date().toString(QStringLiteral("dd/MM/yyyy")) +
                                 QStringLiteral("&P_DTATE=") +
                                 DTPExtLoteFim->Date().toString(QStringLiteral("dd/MM/yyyy")) +
                                 QStringLiteral("&P_PRO=") + QString::number(produto_));
}
