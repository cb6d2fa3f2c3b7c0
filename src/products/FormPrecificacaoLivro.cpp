#include "products/FormPrecificacaoLivro.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/ComandosLotePreco.h"
#include "products/FormPreco.h"
#include "products/FormPrecoItemLivro.h"
#include "products/FormPrecoSimulacao.h"
#include "products/GravacaoPreco.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "products/PoliticaPrecoVarejo.h"
#include "products/TelaPrecificacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

QPointer<TFormPrecificacaoLivro> FormPrecificacaoLivro;

namespace {

struct TCampoLivro
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
};

// The fields of the rows, in the order of the statement.
const std::vector<TCampoLivro> &CamposLivro()
{
    static const std::vector<TCampoLivro> campos{
        {"chk", ftString, 1},
        {"procod", ftInteger, 0},
        {"precoprocod", ftInteger, 0},
        {"proref", ftString, 60},
        {"prodes", ftString, 254},
        {"proncm", ftString, 254},
        {"uvecodbar", ftString, 0},
        {"uvedes", ftString, 60},
        {"uveun", ftString, 6},
        {"famcod", ftInteger, 0},
        {"famdes", ftString, 60},
        {"estqtde", ftFloat, 0},
        {"lpcod", ftInteger, 0},
        {"lpdes", ftString, 80},
        {"lpuf", ftString, 2},
        {"lplpcod", ftInteger, 0},
        {"lpempparcod", ftInteger, 0},
        {"lppercfrete", ftFloat, 0},
        {"emppercdespfixa", ftFloat, 0},
        {"emppercirpj", ftFloat, 0},
        {"empperccsll", ftFloat, 0},
        {"gtaliqefet", ftFloat, 0},
        {"gtibsaliqmun", ftFloat, 0},
        {"gtibspercredmun", ftFloat, 0},
        {"gtibsaliquf", ftFloat, 0},
        {"gtibspercreduf", ftFloat, 0},
        {"gtcbsaliq", ftFloat, 0},
        {"gtcbspercred", ftFloat, 0},
        {"cstpiscofins_aliq_pis", ftFloat, 0},
        {"cstpiscofins_aliq_cofins", ftFloat, 0},
        {"gtperccredicmsbenef", ftFloat, 0},
        {"tem_trib", ftString, 1},
        {"estdtultentr", ftDate, 0},
        {"estnfultentr", ftInteger, 0},
        {"estserieultentr", ftString, 4},
        {"estforparcodultentr", ftInteger, 0},
        {"estvlnfultentr", ftFloat, 0},
        {"estvlfreteultentr", ftFloat, 0},
        {"estvlipiultentr", ftFloat, 0},
        {"estvlstultentr", ftFloat, 0},
        {"estvloutrosultentr", ftFloat, 0},
        {"estvloutrosdespfornultentr", ftFloat, 0},
        {"estvldescultentr", ftFloat, 0},
        {"estvlcredicmsultentr", ftFloat, 0},
        {"estperccredicmsultentr", ftFloat, 0},
        {"estvlcredpiscofinsultentr", ftFloat, 0},
        {"estperccredpiscofinsultentr", ftFloat, 0},
        {"estaprovcredicms", ftString, 1},
        {"estcustocompra", ftFloat, 0},
        {"estcustoreal", ftFloat, 0},
        {"temcusto", ftString, 1},
        {"estempparcod", ftInteger, 0},
        {"precoperccom", ftFloat, 0},
        {"precoperccomercial", ftFloat, 0},
        {"precopercoutrasdespvenda", ftFloat, 0},
        {"precopercdespfixa", ftFloat, 0},
        {"precomargideal", ftFloat, 0},
        {"precomarkupideal", ftFloat, 0},
        {"precovlvendafuturo", ftFloat, 0},
        {"precovlvendaatual", ftFloat, 0},
        {"precodesc", ftFloat, 0},
        {"precoaum", ftFloat, 0},
        {"precopercncontr", ftFloat, 0},
        {"precoalthorario", ftDateTime, 0},
        {"chkGravaPercFrete", ftString, 1},
        {"chkGravaPercIPI", ftString, 1},
        {"chkGravaPercST", ftString, 1},
        {"chkGravaPercOutrasDesp", ftString, 1},
        {"chkGravaPercOutrasDespForn", ftString, 1},
        {"atualizado", ftString, 1},
        {"precoanthorario", ftDateTime, 0},
        {"precoantvlvenda", ftFloat, 0},
        {"ordem", ftInteger, 0},
    };
    return campos;
}

// The select list of the rows (the fields above, in their order).
const char *const SelectLivro =
    "select cast(case when precodisp = 'S' then 'X' else '' end as varchar(1)) as chk,\n"
    " procod, precoprocod, proref, prodes, proncm, uvecodbar, uvedes, uveun, famcod, famdes,\n"
    " estqtde, lpcod, lpdes, lpuf, lplpcod, lpempparcod, lppercfrete,\n"
    " coalesce(emppercdespfixa, 0) as emppercdespfixa, coalesce(emppercirpj, 0) as emppercirpj,\n"
    " coalesce(empperccsll, 0) as empperccsll, coalesce(gtaliqefet, 0) as gtaliqefet,\n"
    " coalesce(gtibsaliqmun, 0) as gtibsaliqmun, coalesce(gtibspercredmun, 0) as "
    "gtibspercredmun,\n"
    " coalesce(gtibsaliquf, 0) as gtibsaliquf, coalesce(gtibspercreduf, 0) as gtibspercreduf,\n"
    " coalesce(gtcbsaliq, 0) as gtcbsaliq, coalesce(gtcbspercred, 0) as gtcbspercred,\n"
    " coalesce(cstpiscofins_aliq_pis, 0) as cstpiscofins_aliq_pis,\n"
    " coalesce(cstpiscofins_aliq_cofins, 0) as cstpiscofins_aliq_cofins, gtperccredicmsbenef,\n"
    " cast(case when coalesce(gtcod, 0) > 0 then 'S' else 'N' end as varchar(1)) as tem_trib,\n"
    " estdtultentr, estnfultentr, estserieultentr, estforparcodultentr, estvlnfultentr,\n"
    " estvlfreteultentr, estvlipiultentr, estvlstultentr, estvloutrosultentr,\n"
    " estvloutrosdespfornultentr, estvldescultentr, estvlcredicmsultentr,\n"
    " estperccredicmsultentr, estvlcredpiscofinsultentr, estperccredpiscofinsultentr,\n"
    " estaprovcredicms, estcustocompra, estcustoreal,\n"
    " cast(case when coalesce(estcustoreal, 0) = 0 then 'N' else 'S' end as varchar(1)) as "
    "temcusto,\n"
    " estempparcod, precoperccom, precoperccomercial,\n"
    " coalesce(precopercoutrasdespvenda, 0) as precopercoutrasdespvenda,\n"
    " coalesce(precopercdespfixa, emppercdespfixa) as precopercdespfixa, precomargideal,\n"
    " precomarkupideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum,\n"
    " precopercncontr, precoalthorario,\n"
    " cast(case when fpefretetipovalor = 'P' then 'S' else 'N' end as varchar(1)) as "
    "chkGravaPercFrete,\n"
    " cast(case when fpeipitipovalor = 'P' then 'S' else 'N' end as varchar(1)) as "
    "chkGravaPercIPI,\n"
    " cast(case when fpesttipovalor = 'P' then 'S' else 'N' end as varchar(1)) as "
    "chkGravaPercST,\n"
    " cast(case when fpeoutrasdesptipovalor = 'P' then 'S' else 'N' end as varchar(1)) as "
    "chkGravaPercOutrasDesp,\n"
    " cast(case when fpeoutrasdespforntipovalor = 'P' then 'S' else 'N' end as varchar(1)) as "
    "chkGravaPercOutrasDespForn,\n"
    " cast('S' as varchar(1)) as atualizado, localtimestamp(0) as precoanthorario,\n"
    " precovlvendaatual as precoantvlvenda,\n"
    " case when lplpcod > 0 then 1 else 0 end as ordem";

// The stock-row columns the save writes, in the order of its statement.
const QStringList &CamposEstoqueLivro()
{
    static const QStringList campos{QStringLiteral("estvlnfultentr"),
                                    QStringLiteral("estaprovcredicms"),
                                    QStringLiteral("estvlfreteultentr"),
                                    QStringLiteral("estvlipiultentr"),
                                    QStringLiteral("estvlstultentr"),
                                    QStringLiteral("estvloutrosultentr"),
                                    QStringLiteral("estvloutrosdespfornultentr"),
                                    QStringLiteral("estcustocompra"),
                                    QStringLiteral("estvlcredicmsultentr"),
                                    QStringLiteral("estperccredicmsultentr"),
                                    QStringLiteral("estvlcredpiscofinsultentr"),
                                    QStringLiteral("estperccredpiscofinsultentr"),
                                    QStringLiteral("estvldescultentr"),
                                    QStringLiteral("estcustoreal")};
    return campos;
}

// The price grid's columns: field, title, shown, read-only.
struct TColunaLivro
{
    const char *campo;
    const char *titulo;
    bool visivel;
    bool somenteLeitura;
};

const TColunaLivro ColunasPreco[] = {
    {"chk", " ", false, false},
    {"lpcod", "Cód.Livro", false, true},
    {"lpdes", "Livro de Preço", false, true},
    {"lpuf", "UF", false, true},
    {"estdtultentr", "Dt Ult Entrada", false, true},
    {"estvlnfultentr", "Valor NF", false, true},
    {"estvlfreteultentr", "Frete", false, true},
    {"estvlipiultentr", "IPI", false, true},
    {"estvlstultentr", "Subst Trib", false, true},
    {"estvloutrosultentr", "Vl Outros", false, true},
    {"estvloutrosdespfornultentr", "Outras Desp. Compra", false, true},
    {"estvldescultentr", "Desconto", false, true},
    {"estcustocompra", "Custo Compra", true, true},
    {"CredICMS", "Vl Cred. ICMS", false, true},
    {"estvlcredpiscofinsultentr", "Vl. Cred PIS/COFINS", false, false},
    {"custoContabil", "Custo Contábil", true, false},
    {"precoperccom", "% Comissão", true, false},
    {"lppercfrete", "% Frete", false, false},
    {"precopercoutrasdespvenda", "Outras Desp. Ven", false, true},
    {"gtaliqefet", "% ICMS", false, false},
    {"cstpiscofins_aliq_pis", "% PIS", false, false},
    {"cstpiscofins_aliq_cofins", "% COFINS", false, false},
    {"percfederal", "% Outros Impostos", false, false},
    {"emppercirpj", "%IRPJ", false, true},
    {"empperccsll", "%CSLL", false, true},
    {"emppercdespfixa", "% Desp. Fixa", false, false},
    {"pmz", "PMZ", false, true},
    {"precomargideal", "% Marg. Ideal", false, false},
    {"precomarkupideal", "% Markup Ideal", true, false},
    {"vlvendaideal", "Preço Ideal", true, true},
    {"precovlvendafuturo", "Preço Futuro", true, false},
    {"margfuturo", "% Marg. Futuro", false, true},
    {"precovlvendaatual", "Preço Atual", true, false},
    {"margatual", "% Marg. Atual", true, true},
    {"markupatual", "% MarkUp Atual", true, false},
    {"precodesc", "% Desc", true, false},
    {"precoaum", "% Aum", false, false},
    {"precopercncontr", "% Não Contr.", false, false},
};

constexpr int ColunaMargIdeal = 27;
constexpr int ColunaFuturo = 30;

// Calculated fields, in the order the calculation resolves them.
enum TCampoCalc {
    cCustoCompra,
    cVlCredICMS,
    cVlNF,
    cPercCredBenef,
    cVlCredPisCofins,
    cAprovICMS,
    cPercCom,
    cPercFrete,
    cPercComercial,
    cPercOutrasDesp,
    cICMS,
    cPis,
    cCofins,
    cIBSMun,
    cRedIBSMun,
    cIBSUF,
    cRedIBSUF,
    cCBS,
    cRedCBS,
    cIRPJ,
    cCSLL,
    cDespFixa,
    cMarkupIdeal,
    cFuturo,
    cAtual,
    cCredICMS,
    cCustoContabil,
    cPercFederal,
    cPMZ,
    cIdeal,
    cMargFuturo,
    cMargAtual,
    cMarkupAtual,
    cFinalIBS,
    cQtdeCamposCalc
};
const char *const NomesCamposCalc[cQtdeCamposCalc] = {"estcustocompra",
                                                      "estvlcredicmsultentr",
                                                      "estvlnfultentr",
                                                      "gtperccredicmsbenef",
                                                      "estvlcredpiscofinsultentr",
                                                      "estaprovcredicms",
                                                      "precoperccom",
                                                      "lppercfrete",
                                                      "precoperccomercial",
                                                      "precopercoutrasdespvenda",
                                                      "gtaliqefet",
                                                      "cstpiscofins_aliq_pis",
                                                      "cstpiscofins_aliq_cofins",
                                                      "gtibsaliqmun",
                                                      "gtibspercredmun",
                                                      "gtibsaliquf",
                                                      "gtibspercreduf",
                                                      "gtcbsaliq",
                                                      "gtcbspercred",
                                                      "emppercirpj",
                                                      "empperccsll",
                                                      "precopercdespfixa",
                                                      "precomarkupideal",
                                                      "precovlvendafuturo",
                                                      "precovlvendaatual",
                                                      "CredICMS",
                                                      "custoContabil",
                                                      "percfederal",
                                                      "pmz",
                                                      "vlvendaideal",
                                                      "margfuturo",
                                                      "margatual",
                                                      "markupatual",
                                                      "precofinalcomibs"};

double Arredonda(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    return std::round(valor * escala) / escala;
}

} // namespace

const QStringList &TFormPrecificacaoLivro::CamposRastreados()
{
    static const QStringList campos{QStringLiteral("chk"),
                                    QStringLiteral("precomargideal"),
                                    QStringLiteral("precovlvendafuturo"),
                                    QStringLiteral("precodesc"),
                                    QStringLiteral("precovlvendaatual"),
                                    QStringLiteral("precoaum"),
                                    QStringLiteral("precoperccom"),
                                    QStringLiteral("precoperccomercial"),
                                    QStringLiteral("precopercoutrasdespvenda"),
                                    QStringLiteral("precopercncontr"),
                                    QStringLiteral("precomarkupideal"),
                                    QStringLiteral("estvlnfultentr"),
                                    QStringLiteral("estvlfreteultentr"),
                                    QStringLiteral("estaprovcredicms"),
                                    QStringLiteral("estvlipiultentr"),
                                    QStringLiteral("estvlstultentr"),
                                    QStringLiteral("estvloutrosultentr"),
                                    QStringLiteral("estvloutrosdespfornultentr"),
                                    QStringLiteral("estvldescultentr"),
                                    QStringLiteral("estcustocompra"),
                                    QStringLiteral("estvlcredicmsultentr"),
                                    QStringLiteral("estperccredicmsultentr"),
                                    QStringLiteral("estvlcredpiscofinsultentr"),
                                    QStringLiteral("estperccredpiscofinsultentr"),
                                    QStringLiteral("precopercdespfixa"),
                                    QStringLiteral("estcustoreal")};
    return campos;
}

TFormPrecificacaoLivro::TFormPrecificacaoLivro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPrecificacaoLivro"));
    SetCaption(QStringLiteral("Precificação Livro"));
    SetKeyPreview(true);
    OnKeyUp = {this, &TFormPrecificacaoLivro::FormKeyUp};
    resize(1150, 690);

    bool incluir = false, alterar = false, excluir = false;
    LePrivilegiosTela(incluir, alterar, excluir);
    rastreiaAlteracoes_ = true;
    EmLote = false;
    const int casas = RetornaValorSQL(QStringLiteral("select confnumcasadecpreco from conf where "
                                                     "confempparcod =:0"),
                                      Variant(Sessao.CodigoEmpresa))
                          .AsInteger();
    mascaraPreco_ = TFormPreco::MontaMascaraPreco(casas);
    casasPreco_ = casas > 1 ? casas : 1;

    CriaDataSets();
    TColunasGravacaoPreco colunas;
    colunas.Estoque = CamposEstoqueLivro();
    colunas.MarkupIdeal = true;
    colunas.PrecoAnterior = true;
    gravacao_ = std::make_unique<TGravacaoPreco>(*QueryPreco, colunas, casasPreco_);
    MontaLayout();
    MontaColunas();
    comandos_ = std::make_unique<TComandosLotePreco>(
        *DBGrid2, CamposAjustaveis(),
        [this](const TComandosLotePreco::TPasso &passo) { PercorreLinhas(passo); });
    bbSim->OnClick = {this, &TFormPrecificacaoLivro::bbSimClick};
    rgPrecoBase->OnClick = {this, &TFormPrecificacaoLivro::rgPrecoBaseClick};
    DBGrid1->OnKeyDown = {this, &TFormPrecificacaoLivro::DBGrid1KeyDown};
    DBGrid2->OnKeyDown = {this, &TFormPrecificacaoLivro::DBGrid2KeyDown};
    DBGrid1->OnKeyPress = {this, &TFormPrecificacaoLivro::DBGrid1KeyPress};
    DBGrid2->OnKeyPress = {this, &TFormPrecificacaoLivro::DBGrid2KeyPress};
    DBGrid1->OnDblClick = {this, &TFormPrecificacaoLivro::DBGrid1DblClick};
    DBGrid1->OnTitleClick = {this, &TFormPrecificacaoLivro::DBGrid1TitleClick};
    for (TDBGrid *grid : {DBGrid1, DBGrid2})
        grid->OnDrawColumnCell = {this, &TFormPrecificacaoLivro::DBGrid1DrawColumnCell};
    HabilitaConsulta(true);

    // The first book as the default, its description looked up as when the edit is left.
    TEdit *livro = FrameFormPrecoFiltros1->EditLPCod;
    livro->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select lpcod from lp order by lpcod limit 1 "))));
    if (livro->OnExit)
        livro->OnExit(livro);
}

TFormPrecificacaoLivro::~TFormPrecificacaoLivro() = default;

void TFormPrecificacaoLivro::CriaDataSets()
{
    QueryPreco = new TQuery(&dbvux(), this);
    QueryPreco->setObjectName(QStringLiteral("QueryPreco"));
    for (const TCampoLivro &c : CamposLivro()) {
        TField &f = QueryPreco->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        if (c.tipo == ftFloat)
            f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    for (const char *nome : {"CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                             "margfuturo", "margatual", "markupatual", "precofinalcomibs"}) {
        TField &f = QueryPreco->AddCalcField(QString::fromLatin1(nome), ftFloat);
        f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    for (const char *nome : {"precovlvendafuturo", "precovlvendaatual", "vlvendaideal"})
        QueryPreco->FieldByName(QString::fromLatin1(nome))
            .SetDisplayFormat(mascaraPreco_)
            .SetEditFormat(mascaraPreco_);
    QueryPreco->SetCachedUpdates(true);
    QueryPreco->OnCalcFields = {this, &TFormPrecificacaoLivro::QueryPrecoCalcFields};
    QueryPreco->AfterScroll = {this, &TFormPrecificacaoLivro::QueryPrecoAfterScroll};
    QueryPreco->BeforePost = {this, &TFormPrecificacaoLivro::QueryPrecoBeforePost};
    QueryPreco->AfterPost = {this, &TFormPrecificacaoLivro::QueryPrecoAfterPost};
    // Rows are neither added nor removed here: attempts are refused silently.
    QueryPreco->BeforeInsert = [](TDataSet &) { Abort(); };
    QueryPreco->BeforeDelete = [](TDataSet &) { Abort(); };
    QueryPreco->OnFilterRecord = {this, [this](TDataSet &d, bool &aceita) {
                                      if (!filtrandoValores_)
                                          return;
                                      aceita = linhasAceitas_.contains(ChaveLivroProduto(
                                          d.FieldByName(QStringLiteral("lpcod")).AsInteger(),
                                          d.FieldByName(QStringLiteral("procod")).AsInteger()));
                                  }};
    DsPreco = new TDataSource(this);
    DsPreco->setObjectName(QStringLiteral("DsPreco"));
    DsPreco->SetDataSet(QueryPreco);

    QuerySim = new TQuery(&dbvux(), this);
    QuerySim->setObjectName(QStringLiteral("QuerySim"));
    dsSim = new TDataSource(this);
    dsSim->setObjectName(QStringLiteral("dsSim"));
    dsSim->SetDataSet(QuerySim);
}

void TFormPrecificacaoLivro::MontaLayout()
{
    Panel5 = CriaPainelTitulo(this, QStringLiteral("PRECIFICAÇÃO VAREJO [v26.08.19.01]"),
                              QStringLiteral("Panel5"));
    AdicionaBarraTopo(Panel5);
    ToolBar1 = CriaBarraBotoes(this);
    bbSel = AdicionaBotao(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("&Selecionar"),
                          QString(), 4);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                              QStringLiteral("Altera dados do registro"), 5);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 6);
    bbLimpar = AdicionaBotao(ToolBar1, QStringLiteral("bbLimpar"),
                             QStringLiteral("&Limpar Filtros"), QString(), 7);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"),
                               QStringLiteral("&Impr.Livro"), QString(), 13);
    ToolBar1->AddSeparator();
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 21);
    AdicionaBarraTopo(ToolBar1);
    bbSel->OnClick = {this, &TFormPrecificacaoLivro::bbSelClick};
    tbAlterar->OnClick = {this, &TFormPrecificacaoLivro::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPrecificacaoLivro::tbGravarClick};
    bbLimpar->OnClick = {this, &TFormPrecificacaoLivro::bbLimparClick};
    tbImprimir->OnClick = {this, &TFormPrecificacaoLivro::tbImprimirClick};
    tbSair->OnClick = {this, &TFormPrecificacaoLivro::tbSairClick};

    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    const TPaginasPrecificacao paginas = MontaPaginasPrecificacao(Cliente(), layout);
    PageControl1 = paginas.PageControl1;
    TabSheet1 = paginas.TabSheet1;
    TabSheet2 = paginas.TabSheet2;
    FrameFormPrecoFiltros1 = paginas.FrameFormPrecoFiltros1;
    cbPrecodisp = paginas.cbPrecodisp;
    auto *precificacao = new QVBoxLayout(TabSheet2);
    auto *grades = new QHBoxLayout;
    DBGrid1 = new TDBGrid(TabSheet2);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsPreco);
    DBGrid1->SetReadOnly(true);
    DBGrid2 = new TDBGrid(TabSheet2);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsPreco);
    grades->addWidget(DBGrid1, 2);
    grades->addWidget(DBGrid2, 3);
    precificacao->addLayout(grades, 3);

    ImageList1 = new TImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    MontaImagensPreco(*ImageList1);

    PanelLegenda = new TPanel(TabSheet2);
    PanelLegenda->SetName(QStringLiteral("PanelLegenda"));
    auto *legenda = new QHBoxLayout(PanelLegenda);
    auto *naoTributado = new TLabel(QStringLiteral("Produtos com NCM não tributado"), PanelLegenda);
    naoTributado->SetName(QStringLiteral("lbNaoTributado"));
    naoTributado->setStyleSheet(QStringLiteral("color: red"));
    auto *tributado = new TLabel(QStringLiteral("Produtos com NCM tributado"), PanelLegenda);
    tributado->SetName(QStringLiteral("lbTributado"));
    legenda->addWidget(naoTributado);
    legenda->addWidget(tributado);
    const std::pair<int, const char *> imagens[] = {{0, "Preço Menor que o Preço ideal"},
                                                    {1, "Preço Maior que o Preço ideal"}};
    for (const auto &[imagem, texto] : imagens) {
        auto *figura = new QLabel(PanelLegenda);
        figura->setPixmap(ImageList1->Pixmap(imagem));
        legenda->addWidget(figura);
        legenda->addWidget(new TLabel(QString::fromUtf8(texto), PanelLegenda));
    }
    legenda->addStretch(1);
    bbSim = new TBitBtn(QStringLiteral("Abrir Simulação (F1)"), PanelLegenda);
    bbSim->SetName(QStringLiteral("bbSim"));
    legenda->addWidget(bbSim);
    rgFormato = new TRadioGroup(PanelLegenda);
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetColumns(3);
    for (const char *item : {"Visualização", "PDF", "Excel(XLS)"})
        rgFormato->Items().Add(QString::fromUtf8(item));
    rgFormato->SetItemIndex(0);
    legenda->addWidget(rgFormato);
    bbImprimirAlteracaoPreco = new TBitBtn(QStringLiteral("&Impr.Alteração"), PanelLegenda);
    bbImprimirAlteracaoPreco->SetName(QStringLiteral("bbImprimirAlteracaoPreco"));
    bbImprimirAlteracaoPreco->OnClick = {this,
                                         &TFormPrecificacaoLivro::bbImprimirAlteracaoPrecoClick};
    legenda->addWidget(bbImprimirAlteracaoPreco);
    bbImprLista = new TBitBtn(QStringLiteral("&Impr.Lista"), PanelLegenda);
    bbImprLista->SetName(QStringLiteral("bbImprLista"));
    bbImprLista->OnClick = {this, &TFormPrecificacaoLivro::bbImprListaClick};
    legenda->addWidget(bbImprLista);
    precificacao->addWidget(PanelLegenda);

    const TPainelSimulacao simulacao = MontaPainelSimulacaoPreco(TabSheet2, dsSim);
    gbSimulacao = simulacao.gbSimulacao;
    rgPrecoBase = simulacao.rgPrecoBase;
    DBGridSim = simulacao.DBGridSim;
    precificacao->addWidget(gbSimulacao, 1);

    const TRodapePrecificacao rodape = MontaRodapePrecificacao(Cliente(), layout, StatusBar1, 460);
    PanelProgress = rodape.PanelProgress;
    lbPro = rodape.lbPro;
    ProgressBar1 = rodape.ProgressBar1;
    Label14 = rodape.Label14;
}

void TFormPrecificacaoLivro::MontaColunas()
{
    auto coluna = [](TDBGrid *grid, const char *campo, const QString &titulo, bool visivel,
                     bool somenteLeitura) {
        TColumn *c = grid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(titulo);
        c->SetVisible(visivel);
        c->SetReadOnly(somenteLeitura);
        return c;
    };
    static const TColunaLivro produtos[] = {{"chk", " ", true, false},
                                            {"proref", "Referência", true, true},
                                            {"uvecodbar", "Cód. Barras", true, true},
                                            {"procod", "Código", true, true},
                                            {"prodes", "Descrição", true, true},
                                            {"famdes", "Família", true, true},
                                            {"estqtde", "Estoque", true, true}};
    DBGrid1->Columns().BeginUpdate();
    for (const TColunaLivro &c : produtos)
        coluna(DBGrid1, c.campo, QString::fromUtf8(c.titulo), c.visivel, c.somenteLeitura);
    const int larguras[] = {20, 70, 100, 60, 220, 110, 70};
    for (int i = 0; i < 7; ++i)
        DBGrid1->Columns()[i]->SetWidth(larguras[i]);
    DBGrid1->Columns().EndUpdate();

    DBGrid2->Columns().BeginUpdate();
    for (const TColunaLivro &c : ColunasPreco) {
        coluna(DBGrid2, c.campo, QString::fromUtf8(c.titulo), c.visivel, c.somenteLeitura);
        // The fields answer by the titles the user reads (messages, column search).
        if (c.titulo[0] != ' ')
            QueryPreco->FieldByName(QString::fromLatin1(c.campo))
                .SetDisplayLabel(QString::fromUtf8(c.titulo));
    }
    DBGrid2->Columns().EndUpdate();
    // The computed columns are not typed into: the next calculation would replace them.
    for (const char *nome : {"CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                             "margfuturo", "margatual", "markupatual", "precofinalcomibs"})
        QueryPreco->FieldByName(QString::fromLatin1(nome)).SetReadOnly(true);
}

void TFormPrecificacaoLivro::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabSheet1);
    SetCaption(Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() + QStringLiteral("]"));
}

void TFormPrecificacaoLivro::FormClose(QObject *sender, TCloseAction &action)
{
    if (tbGravar->Enabled()) {
        const int resposta =
            MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        if (resposta == 2) {
            action = caNone;
            return;
        }
        if (resposta == 6)
            tbGravarClick(tbGravar);
    }
    QueryPreco->Close();
    TFormBase::FormClose(sender, action);
    action = caFree;
}

void TFormPrecificacaoLivro::FormKeyUp(QObject *, int &key, TShiftState)
{
    SoltaTeclaCtrl(key);
}

void TFormPrecificacaoLivro::tbSairClick(QObject *)
{
    Close();
}

void TFormPrecificacaoLivro::bbLimparClick(QObject *)
{
    FrameFormPrecoFiltros1->LimparFiltros();
}

void TFormPrecificacaoLivro::HabilitaConsulta(bool consulta)
{
    tbAlterar->SetEnabled(consulta && QueryPreco->Active() && !QueryPreco->IsEmpty());
    DsPreco->SetAutoEdit(!consulta);
    bbSel->SetEnabled(consulta);
    bbLimpar->SetEnabled(consulta);
    tbSair->SetEnabled(consulta);
    tbGravar->SetEnabled(!consulta);
    FrameFormPrecoFiltros1->HabilitarFiltros(consulta);
    if (QueryPreco->Active())
        QueryPrecoAfterScroll(*QueryPreco);
}

void TFormPrecificacaoLivro::tbAlterarClick(QObject *)
{
    HabilitaConsulta(false);
}

// ---- selection

void TFormPrecificacaoLivro::MontaSQLPreco(TSQLParametrizado &sql) const
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    auto preenchido = [](const TEdit *edit) { return !edit->Text().trimmed().isEmpty(); };
    auto codigo = [&sql](const TEdit *edit, const char *nome) {
        bool ok = false;
        const int valor = edit->Text().trimmed().toInt(&ok);
        return sql.Parametro(QString::fromLatin1(nome), ok ? Variant(valor) : Variant::Null());
    };
    auto lista = [&sql](TEdit *edit, TEdit *editLista, const char *nome) {
        return QStringLiteral("any(cast(") +
               sql.Parametro(QString::fromLatin1(nome),
                             Variant(ArrayInteiros(RetornaCodigosFiltro(edit, editLista, false)))) +
               QStringLiteral(" as integer[]))");
    };
    sql.Add(QString::fromLatin1(SelectLivro));
    sql.Add(QStringLiteral("from pro"));
    sql.Add(QStringLiteral(" join uve on uveprocod = procod and uvetipo = 'P'"));
    sql.Add(QStringLiteral(" join est on procod = estprocod and coalesce(estforalinha,'N') <> "
                           "'S'"));
    sql.Add(QStringLiteral(" join lp on estempparcod = lpempparcod"));
    sql.Add(QStringLiteral(" join emp on lpempparcod = empparcod"));
    sql.Add(QStringLiteral(" join par on parcod = empparcod"));
    sql.Add(QStringLiteral(" join mun on muncod = parmuncod"));
    sql.Add(QStringLiteral(" join regtrib on regtribcod = empregtribcod"));
    sql.Add(QStringLiteral(" join cstpiscofins on cstpiscofinscod = estcstpiscofinscod and "
                           "cstpiscofins_regtribcod = empregtribcod"));
    const QString clientes = f.MontaJoinLivrosCliente(&sql);
    if (!clientes.isEmpty())
        sql.Add(clientes);
    sql.Add(QStringLiteral(" left join (select fpeempparcod as fpe_emp, fpeforparcod as fpe_par, "
                           "fpeprocod as fpe_pro, fpefretetipovalor, fpeipitipovalor, "
                           "fpesttipovalor, fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor "
                           "from fpe) as f2 on f2.fpe_pro = procod and f2.fpe_par = "
                           "estforparcodultentr and f2.fpe_emp = estempparcod"));
    sql.Add(QStringLiteral(" left join preco on procod = precoprocod and precolpcod = lpcod"));
    sql.Add(QStringLiteral(" left join tribpro on tribproregtribcod = regtribcod and "
                           "tribprouforig = munufsigla and tribproufdest = lpuf and "
                           "tribproprocod = procod"));
    sql.Add(QStringLiteral(" left join trib on tribregtribcod = regtribcod and tribuforig = "
                           "munufsigla and tribufdest = lpuf and tribncm = proncm"));
    sql.Add(QStringLiteral(" left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)"));
    sql.Add(QStringLiteral(" left join fam on famcod = profamcod"));
    sql.Add(QStringLiteral("where procod > 0"));
    // The product and book conditions of the frame, every value bound.
    if (preenchido(f.EditProCod))
        sql.Add(QStringLiteral(" and procod = ") + lista(f.EditProCod, f.EditProDes, "pros"));
    if (preenchido(f.EditFamCod))
        sql.Add(QStringLiteral(" and profamcod = ") + codigo(f.EditFamCod, "fam"));
    if (preenchido(f.EditScatCod))
        sql.Add(QStringLiteral(" and proscatcod = ") + codigo(f.EditScatCod, "scat"));
    if (preenchido(f.EditCatCod))
        sql.Add(QStringLiteral(" and procatcod = ") + codigo(f.EditCatCod, "cat"));
    if (preenchido(f.EditSecpCod))
        sql.Add(QStringLiteral(" and prosecpcod = ") + codigo(f.EditSecpCod, "secp"));
    if (preenchido(f.EditDepCod))
        sql.Add(QStringLiteral(" and prodeppcod = ") + codigo(f.EditDepCod, "depp"));
    if (preenchido(f.EditMarcaCod))
        sql.Add(QStringLiteral(" and promarcascod = ") + codigo(f.EditMarcaCod, "marca"));
    if (preenchido(f.EditAppCod))
        sql.Add(QStringLiteral(" and estappcod = ") + codigo(f.EditAppCod, "app"));
    if (preenchido(f.EditForn))
        sql.Add(QStringLiteral(" and f2.fpe_par = ") + codigo(f.EditForn, "forn"));
    if (cbPrecodisp->Checked())
        sql.Add(QStringLiteral(" and precodisp = 'S'"));
    if (!f.CBQ->Checked() && f.cbProd->ItemIndex() == 0)
        sql.Add(QStringLiteral(" and cast(estdtultentr as date) between ") +
                sql.Parametro(QStringLiteral("dtiprod"), Variant(f.DTI_Prod->Date())) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtfprod"), Variant(f.DTF_Prod->Date())));
    if (preenchido(f.EditEmpCod))
        sql.Add(QStringLiteral(" and estempparcod = ") + lista(f.EditEmpCod, f.EditEmpDes, "emps"));
    if (preenchido(f.EditUFSigla))
        sql.Add(QStringLiteral(" and lpuf = ") +
                sql.Parametro(QStringLiteral("uf"),
                              Variant(f.EditUFSigla->Text().trimmed().toUpper())));
    // The base book and the books derived from it.
    const QString livros = lista(f.EditLPCod, f.EditLPDes, "lps");
    sql.Add(QStringLiteral(" and (lpcod = ") + livros + QStringLiteral(" or lplpcod = ") + livros +
            QStringLiteral(")"));
    // The price period: the last alteration of the price, or its creation when never altered.
    if (!f.checkUltAltPreco->Checked() && f.cbAlteracaoPreco->ItemIndex() == 0)
        sql.Add(QStringLiteral(" and cast(coalesce(precoalthorario, precocadhorario) as date) "
                               "between ") +
                sql.Parametro(QStringLiteral("dtipreco"), Variant(f.DTI_Preco->Date())) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtfpreco"), Variant(f.DTF_Preco->Date())));
    sql.Add(QStringLiteral("order by prodes, procod, ordem, lpdes"));
}

double TFormPrecificacaoLivro::Quantidade(TDataSet &d, int indice) const
{
    static const char *const campos[] = {"precovlvendaatual", "precovlvendafuturo",
                                         "vlvendaideal",      "margatual",
                                         "margfuturo",        "precomargideal"};
    if (indice < 0 || indice > 5)
        return 0;
    // As the grid shows it: prices with the price mask's decimals, margins with two.
    const int casas = indice <= 2 ? casasPreco_ : 2;
    return Arredonda(d.FieldByName(QString::fromLatin1(campos[indice])).AsFloat(), casas);
}

void TFormPrecificacaoLivro::AplicaFiltroValores()
{
    linhasAceitas_.clear();
    filtrandoValores_ = false;
    QueryPreco->SetFiltered(false);
    if (!FrameFormPrecoFiltros1->TemFiltroValores())
        return;
    // Every row computed as the grid shows it; the rows that fail are hidden.
    percorrendo_ = true;
    QueryPreco->DisableControls();
    struct TRestaura
    {
        TFormPrecificacaoLivro &t;
        ~TRestaura()
        {
            t.percorrendo_ = false;
            t.QueryPreco->EnableControls();
        }
    } restaura{*this};
    TField &livro = QueryPreco->FieldByName(QStringLiteral("lpcod"));
    TField &produto = QueryPreco->FieldByName(QStringLiteral("procod"));
    for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next())
        if (FrameFormPrecoFiltros1->PassaFiltroValores(
                [this](int i) { return Quantidade(*QueryPreco, i); }))
            linhasAceitas_.insert(ChaveLivroProduto(livro.AsInteger(), produto.AsInteger()));
    filtrandoValores_ = true;
    QueryPreco->SetFiltered(true);
    QueryPreco->First();
}

void TFormPrecificacaoLivro::bbSelClick(QObject *)
{
    TEdit *livro = FrameFormPrecoFiltros1->EditLPCod;
    try {
        Validar::EditPreenchidoMaiorQueZero(
            livro, QStringLiteral("Selecione o livro de preço base"), false);
    } catch (const TExcecaoEdit &e) {
        PageControl1->SetActivePage(TabSheet1);
        MostraExcecaoEdit(e);
        return;
    }
    TSQLParametrizado sql;
    MontaSQLPreco(sql);

    QueryPreco->DisableControls();
    struct TReabilita
    {
        TQuery *q;
        ~TReabilita() { q->EnableControls(); }
    } reabilita{QueryPreco};
    QueryPreco->Close();
    filtrandoValores_ = false;
    QueryPreco->SetFiltered(false);
    QueryPreco->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QueryPreco);
    sqlPreco_ = sql;
    linhasMarcadas_.clear();
    DBGrid1->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
    AbreTabela(*QueryPreco);
    AplicaFiltroValores();
    HabilitaConsulta(true);
    PageControl1->SetActivePage(TabSheet2);
}

// ---- calculated columns and row rules

void TFormPrecificacaoLivro::QueryPrecoCalcFields(TDataSet &d)
{
    if (camposCalc_.empty())
        for (const char *nome : NomesCamposCalc)
            camposCalc_.push_back(&d.FieldByName(QString::fromLatin1(nome)));
    const std::vector<TField *> &c = camposCalc_;
    auto v = [&c](TCampoCalc i) { return c[i]->AsFloat(); };

    TPoliticaCustoContabil custo;
    custo.CustoCompra = v(cCustoCompra);
    custo.VlCredICMS = v(cVlCredICMS);
    custo.VlCredICMSEfet = v(cPercCredBenef) / 100 * v(cVlNF);
    custo.VlCredPisCofins = v(cVlCredPisCofins);
    custo.AproveitaCredICMS = c[cAprovICMS]->AsString() == QLatin1String("S");
    const double custoContabil = custo.CustoContabil();
    c[cCredICMS]->SetAsFloat(custo.CredICMS());
    c[cCustoContabil]->SetAsFloat(custoContabil);

    TPoliticaPrecoVarejo preco;
    preco.VlCustoCompra = v(cCustoCompra);
    preco.VlCustoContabil = custoContabil;
    Varejo::TDespesasVenda &despesas = preco.DespesasVenda();
    despesas.PercComissao = v(cPercCom);
    despesas.PercFreteSaida = v(cPercFrete);
    despesas.PercComercial = v(cPercComercial);
    despesas.PercOutrasDespVenda = v(cPercOutrasDesp);
    Varejo::TImpostos &impostos = preco.Impostos();
    impostos.PercICMS = v(cICMS);
    impostos.PercPis = v(cPis);
    impostos.PercCofins = v(cCofins);
    impostos.PercIBSMun = v(cIBSMun);
    impostos.PercRedIBSMun = v(cRedIBSMun);
    impostos.PercIBSUF = v(cIBSUF);
    impostos.PercRedIBSUF = v(cRedIBSUF);
    impostos.PercCBS = v(cCBS);
    impostos.PercRedCBS = v(cRedCBS);
    Varejo::TPrevisao &previsao = preco.Previsao();
    previsao.PercIRPJ = v(cIRPJ);
    previsao.PercCSLL = v(cCSLL);
    previsao.PercDespFixa = v(cDespFixa);
    preco.SetMarkupIdeal(v(cMarkupIdeal));
    preco.VlPrecoFuturo = v(cFuturo);
    preco.VlPrecoAtual = v(cAtual);

    c[cPercFederal]->SetAsFloat(impostos.PercPisCofins());
    // A row whose percentages reach 100 % has no PMZ nor ideal price: those cells stay empty
    // instead of stopping the whole grid.
    try {
        c[cPMZ]->SetAsFloat(preco.VlPMZ());
        c[cIdeal]->SetAsFloat(preco.VlPrecoIdeal());
        c[cFinalIBS]->SetAsFloat(preco.VlPrecoFinal());
    } catch (const EDivisaoPrecoPorZero &) {
    }
    c[cMargFuturo]->SetAsFloat(preco.PercMargemFuturo());
    c[cMargAtual]->SetAsFloat(preco.PercMargemAtual());
    c[cMarkupAtual]->SetAsFloat(preco.PercMarkupAtual());
}

void TFormPrecificacaoLivro::QueryPrecoAfterScroll(TDataSet &d)
{
    if (percorrendo_)
        return;
    const bool consulta = !tbGravar->Enabled();
    const bool vazio = !d.Active() || d.IsEmpty();
    const bool derivado = !vazio && d.FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0;
    DBGrid2->Columns()[ColunaMargIdeal]->SetReadOnly(consulta || derivado);
    DBGrid2->Columns()[ColunaFuturo]->SetReadOnly(consulta || derivado);
    DBGrid2->SetReadOnly(consulta || vazio ||
                         d.FieldByName(QStringLiteral("tem_trib")).AsString() ==
                             QLatin1String("N"));
    if (!EmLote)
        AtualizaSimulacao();
}

void TFormPrecificacaoLivro::QueryPrecoBeforePost(TDataSet &d)
{
    if (rastreiaAlteracoes_ && gravacao_->MarcaSeAlterada(CamposRastreados()))
        linhasMarcadas_.insert(d.RecNo());
}

void TFormPrecificacaoLivro::QueryPrecoAfterPost(TDataSet &)
{
    if (percorrendo_ || propagandoCustos_ || !rastreiaAlteracoes_)
        return;
    // The costs belong to the product in the company: its other book rows follow.
    propagandoCustos_ = true;
    percorrendo_ = true;
    QueryPreco->DisableControls();
    struct TRestaura
    {
        TFormPrecificacaoLivro &t;
        ~TRestaura()
        {
            t.propagandoCustos_ = false;
            t.percorrendo_ = false;
            t.QueryPreco->EnableControls();
        }
    } restaura{*this};
    gravacao_->PropagaCustos();
}

// ---- saving

void TFormPrecificacaoLivro::PercorreMarcadas(const std::function<void()> &passo)
{
    const std::set<int> linhas = linhasMarcadas_;
    for (int linha : linhas) {
        QueryPreco->SetRecNo(linha);
        if (QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString() == QLatin1String("N"))
            passo();
    }
}

void TFormPrecificacaoLivro::tbGravarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar essa precificação?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Post();
    const int linhaAtual = QueryPreco->Active() ? QueryPreco->RecNo() : 0;
    QueryPreco->DisableControls();
    EmLote = true;
    percorrendo_ = true;
    auto descricao = [this] {
        return QStringLiteral("Produto: ") +
               QueryPreco->FieldByName(QStringLiteral("procod")).AsString() +
               QStringLiteral(" -  Livro: ") +
               QueryPreco->FieldByName(QStringLiteral("lpcod")).AsString() + QLatin1Char(' ') +
               QueryPreco->FieldByName(QStringLiteral("lpdes")).AsString();
    };
    int total = 0;
    PercorreMarcadas([&] { ++total; });
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(total);
    ProgressBar1->SetPosition(0);
    lbPro->SetCaption(QueryPreco->Active() && !QueryPreco->IsEmpty() ? descricao() : QString());
    PanelProgress->SetVisible(true);
    auto recupera = [&] {
        PanelProgress->SetVisible(false);
        if (linhaAtual > 0)
            QueryPreco->SetRecNo(linhaAtual);
        percorrendo_ = false;
        EmLote = false;
        QueryPreco->EnableControls();
    };
    try {
        gravacao_->Grava([this](const std::function<void()> &passo) { PercorreMarcadas(passo); },
                         [&] {
                             if (ProgressBar1->Max() > 0)
                                 lbPro->SetCaption(
                                     QString::number(int(ProgressBar1->Position() * 100.0 /
                                                         ProgressBar1->Max())) +
                                     QStringLiteral(" %  - ") + descricao());
                             ProgressBar1->SetPosition(ProgressBar1->Position() + 1);
                             Application().ProcessMessages();
                         });
    } catch (...) {
        // Nothing was written: every row keeps its mark and the screen stays altering.
        recupera();
        throw;
    }
    rastreiaAlteracoes_ = false;
    gravacao_->MarcaGravadas(
        [this](const std::function<void()> &passo) { PercorreMarcadas(passo); });
    rastreiaAlteracoes_ = true;
    linhasMarcadas_.clear();
    recupera();
    PageControl1->SetActivePage(TabSheet2);
    HabilitaConsulta(true);
}

// ---- marks, grid keys and drawing

void TFormPrecificacaoLivro::PercorreLinhas(const std::function<void(TDataSet &)> &passo)
{
    if (!tbGravar->Enabled() || !QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Post();
    const int linha = QueryPreco->RecNo();
    EmLote = true;
    percorrendo_ = true;
    QueryPreco->DisableControls();
    struct TRestaura
    {
        TFormPrecificacaoLivro &t;
        int linha;
        ~TRestaura()
        {
            if (t.QueryPreco->State() == dsEdit)
                t.QueryPreco->Cancel();
            t.QueryPreco->SetRecNo(linha);
            t.percorrendo_ = false;
            t.EmLote = false;
            t.QueryPreco->EnableControls();
            t.QueryPrecoAfterScroll(*t.QueryPreco);
        }
    } restaura{*this, linha};
    for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next()) {
        QueryPreco->Edit();
        passo(*QueryPreco);
        QueryPreco->Post();
    }
}

void TFormPrecificacaoLivro::MarcaTodos(bool marcar)
{
    const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
    DBGrid1->Columns()[0]->Title().SetCaption(marca);
    comandos_->MarcaTodosLinhas(marca);
}

const QStringList &TFormPrecificacaoLivro::CamposAjustaveis()
{
    static const QStringList campos{
        QStringLiteral("precoperccom"),      QStringLiteral("precomargideal"),
        QStringLiteral("precomarkupideal"),  QStringLiteral("precovlvendafuturo"),
        QStringLiteral("precovlvendaatual"), QStringLiteral("precodesc"),
        QStringLiteral("precoaum"),          QStringLiteral("precopercncontr")};
    return campos;
}

bool TFormPrecificacaoLivro::ColunaAjustavel() const
{
    return comandos_->ColunaAjustavel();
}

void TFormPrecificacaoLivro::AtribuiPrecoSugeridoFuturo()
{
    comandos_->AtribuiPrecoSugeridoFuturo();
}

void TFormPrecificacaoLivro::AtribuiPrecoFuturoAtual()
{
    comandos_->AtribuiPrecoFuturoAtual();
}

void TFormPrecificacaoLivro::AtribuiMesmoValor()
{
    comandos_->AtribuiMesmoValor();
}

void TFormPrecificacaoLivro::AjustaPercentual()
{
    comandos_->AjustaPercentual();
}

void TFormPrecificacaoLivro::Desiste()
{
    if (QueryPreco->Active()) {
        const int linha = QueryPreco->RecNo();
        percorrendo_ = true;
        QueryPreco->DisableControls();
        struct TRestaura
        {
            TFormPrecificacaoLivro &t;
            ~TRestaura()
            {
                t.percorrendo_ = false;
                t.QueryPreco->EnableControls();
            }
        } restaura{*this};
        // Every unsaved change goes back to the values loaded (or last saved), marks included.
        QueryPreco->CancelUpdates();
        linhasMarcadas_.clear();
        if (linha > 0 && linha <= QueryPreco->RecordCount())
            QueryPreco->SetRecNo(linha);
    }
    HabilitaConsulta(true);
}

// ---- keys

void TFormPrecificacaoLivro::FormKeyDown(QObject *, int &key, TShiftState shift)
{
    const bool alterando = tbGravar->Enabled();
    switch (key) {
    case VK_ESCAPE:
        if (TeclaEscPrecificacao(*this, alterando, *QueryPreco, [this] { Desiste(); }))
            key = 0;
        return;
    case VK_F1:
        key = 0;
        AbreSimulacao();
        return;
    case VK_F2:
        key = 0;
        AbrePrecificacaoItem();
        return;
    case VK_F6:
        key = 0;
        for (int i = 0; i < DBGrid2->Columns().Count(); ++i)
            if (DBGrid2->Columns()[i]->FieldName() == QLatin1String("emppercdespfixa")) {
                DBGrid2->SetFocus();
                DBGrid2->SetSelectedIndex(i);
                break;
            }
        return;
    default:
        break;
    }
    if (key == 'P' && shift.testFlag(ssCtrl)) {
        key = 0;
        AbrePrecificacaoItem();
        return;
    }
    if (!alterando)
        return;
    switch (key) {
    case VK_F3:
    case VK_F4: {
        const bool marcar = key == VK_F3;
        key = 0;
        MarcaTodos(marcar);
        break;
    }
    case VK_F7:
        key = 0;
        AtribuiPrecoSugeridoFuturo();
        break;
    case VK_F8:
        key = 0;
        AtribuiPrecoFuturoAtual();
        break;
    case VK_F9:
        key = 0;
        if (ColunaAjustavel())
            AtribuiMesmoValor();
        break;
    case VK_F11:
        key = 0;
        if (ColunaAjustavel())
            AjustaPercentual();
        break;
    default:
        break;
    }
}

// ---- item dialog and simulations

void TFormPrecificacaoLivro::AbrePrecificacaoItem()
{
    if (!QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    // Released when this scope ends, also after an error.
    auto dialogo = std::make_unique<TFormPrecoItemLivro>();
    dialogo->DoCreate();
    dialogo->SetPodeGravar(tbGravar->Enabled());
    dialogo->PreencheDoLivro(*QueryPreco);
    dialogo->ShowModal();
    if (dialogo->PodeRetornar(*QueryPreco))
        RetornaValoresItem(*dialogo);
}

void TFormPrecificacaoLivro::RetornaValoresItem(TFormPrecoItemLivro &dialogo)
{
    // This dialog shows the stored ICMS credit %: it goes back as it stands.
    dialogo.RetornaValores(*QueryPreco, QString());
}

void TFormPrecificacaoLivro::AbreSimulacao()
{
    AbreSimulacaoPreco(*QueryPreco);
}

void TFormPrecificacaoLivro::bbSimClick(QObject *)
{
    AlternaPainelSimulacao(*bbSim, {gbSimulacao, rgPrecoBase, DBGridSim}, *QuerySim, *QueryPreco);
}

void TFormPrecificacaoLivro::rgPrecoBaseClick(QObject *)
{
    AtualizaSimulacao();
}

void TFormPrecificacaoLivro::AtualizaSimulacao()
{
    AtualizaPainelSimulacao({gbSimulacao, rgPrecoBase, DBGridSim}, *QuerySim, *QueryPreco);
}

void TFormPrecificacaoLivro::DBGrid1DblClick(QObject *)
{
    if (!tbGravar->Enabled() || !QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    TField &chk = QueryPreco->FieldByName(QStringLiteral("chk"));
    if (QueryPreco->State() != dsEdit)
        QueryPreco->Edit();
    chk.SetAsString(chk.AsString() == QLatin1String("X") ? QStringLiteral(" ")
                                                         : QStringLiteral("X"));
    QueryPreco->Post();
}

void TFormPrecificacaoLivro::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    if (coluna->Index() != 0) {
        LocalizaPorColuna(coluna);
        return;
    }
    if (!tbGravar->Enabled() || !QueryPreco->Active())
        return;
    MarcaTodos(coluna->Title().Caption() != QLatin1String("X"));
}

void TFormPrecificacaoLivro::DBGrid1KeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_RIGHT || DBGrid1->SelectedIndex() != ColunaVisivelExtrema(DBGrid1, false))
        return;
    key = 0;
    DBGrid2->SetFocus();
    for (int i = DBGrid2->SelectedIndex() + 1; i < DBGrid2->Columns().Count(); ++i)
        if (DBGrid2->Columns()[i]->Visible()) {
            DBGrid2->SetSelectedIndex(i);
            break;
        }
}

void TFormPrecificacaoLivro::DBGrid2KeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_LEFT || DBGrid2->SelectedIndex() != ColunaVisivelExtrema(DBGrid2, true))
        return;
    // A cell being typed keeps Left for its caret until the caret is at the start.
    if (DBGrid2->EditorMode() && DBGrid2->InplaceEditor() &&
        DBGrid2->InplaceEditor()->cursorPosition() > 0)
        return;
    key = 0;
    DBGrid1->SetFocus();
    DBGrid1->SetSelectedIndex(ColunaVisivelExtrema(DBGrid1, false));
}

void TFormPrecificacaoLivro::DBGrid1KeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGrid1, key);
    if (key == QLatin1Char('.'))
        key = QLatin1Char(',');
    if (key == QLatin1Char(' ')) {
        key = QChar();
        DBGrid1DblClick(DBGrid1);
    }
}

void TFormPrecificacaoLivro::DBGrid2KeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGrid2, key);
    if (key == QLatin1Char('.'))
        key = QLatin1Char(',');
}

void TFormPrecificacaoLivro::DBGrid1DrawColumnCell(QObject *sender, const QRect &rect, int,
                                                   TColumn *coluna, TGridDrawState estado)
{
    TDBGrid *grid = sender == DBGrid1 ? DBGrid1 : DBGrid2;
    if (!coluna || !QueryPreco->Active() || !grid->Canvas().Painter())
        return;
    QPainter &pintor = *grid->Canvas().Painter();
    pintor.save();
    pintor.setClipRect(rect, Qt::IntersectClip);
    struct TRestaura
    {
        QPainter &p;
        ~TRestaura() { p.restore(); }
    } restaura{pintor};
    TColor cor =
        QueryPreco->FieldByName(QStringLiteral("tem_trib")).AsString() == QLatin1String("S")
            ? clBlack
            : clRed;
    const QString campo = coluna->FieldName();
    const bool futuro = campo == QLatin1String("precovlvendafuturo");
    if (grid == DBGrid1 || (!futuro && campo != QLatin1String("precovlvendaatual"))) {
        DesenhaCelulaGrid(grid, cor, rect, this, estado, coluna);
        return;
    }
    if (QueryPreco->FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0)
        cor = clInactiveCaption;
    const int marcador =
        coluna->Field()
            ? MarcadorPrecoIdeal(coluna->Field()->AsFloat(),
                                 QueryPreco->FieldByName(QStringLiteral("vlvendaideal")).AsFloat(),
                                 casasPreco_, futuro)
            : -1;
    if (marcador < 0)
        DesenhaCelulaGrid(grid, cor, rect, this, estado, coluna);
    else
        DesenhaImagemCelulaPreco(grid, this, ImageList1->Pixmap(marcador), rect, cor, estado,
                                 coluna);
}

// ---- printing

void TFormPrecificacaoLivro::tbImprimirClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formrellivropreco"));
}

void TFormPrecificacaoLivro::ImprimeAtualizacaoPreco(bool alteracao)
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    auto sn = [](bool sim) { return sim ? QStringLiteral("S") : QStringLiteral("N"); };
    TRelatorioVisualizador r(QStringLiteral("ov_atualizacao_preco_produto"));
    r.AdicionarParametro(QStringLiteral("P_DTQD"), sn(f.CBQ->Checked()));
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(f.DTI_Prod->Date(), {}));
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(f.DTF_Prod->Date(), {}));
    const std::pair<const char *, const TEdit *> codigos[] = {
        {"P_FORN", f.EditForn},       {"P_LPCOD", f.EditLPCod},        {"P_FAMCOD", f.EditFamCod},
        {"P_DEPPCOD", f.EditDepCod},  {"P_SECPCOD", f.EditSecpCod},    {"P_CATCOD", f.EditCatCod},
        {"P_SCATCOD", f.EditScatCod}, {"P_MARCASCOD", f.EditMarcaCod}, {"P_UF", f.EditUFSigla},
        {"P_EMPCOD", f.EditEmpCod}};
    for (const auto &[nome, edit] : codigos)
        r.AdicionarParametro(QString::fromLatin1(nome), edit->Text());
    r.AdicionarParametroData(QStringLiteral("P_UDTDE"), false, QDateTime(f.DTI_Preco->Date(), {}));
    r.AdicionarParametroData(QStringLiteral("P_UDTATE"), false, QDateTime(f.DTF_Preco->Date(), {}));
    r.AdicionarParametro(QStringLiteral("P_UDTQD"), sn(f.checkUltAltPreco->Checked()));
    r.AdicionarParametro(QStringLiteral("P_ALT"), sn(alteracao));
    const bool pedido = r.Gerar(TFormatoRelatorio(std::clamp(rgFormato->ItemIndex(), 0, 2)));
    // The moment of the last export of the changes, once the viewer has it.
    if (alteracao && pedido) {
        TRegistroWindows registro;
        registro.GravarData(QStringLiteral("DataHoraUltimaExportacaoPrecificacao"),
                            QDateTime::currentDateTime());
        registro.Fechar();
    }
}

void TFormPrecificacaoLivro::bbImprimirAlteracaoPrecoClick(QObject *)
{
    ImprimeAtualizacaoPreco(true);
}

void TFormPrecificacaoLivro::bbImprListaClick(QObject *)
{
    if (!QueryPreco->Active() || QueryPreco->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser exportado"), MENS_ADVERTENCIA);
        return;
    }
    ImprimeAtualizacaoPreco(false);
}
