/*
 * Lets the user select products by filter, tick them in a grid and write the same new values to
 * all the ticked ones. The filter page becomes one piece of SQL conditions that feeds two queries:
 * the grid's list and a second list tied to the last receipt's invoice, which is only exported.
 * Ticks live in the grid's own data set, and the apply step reads them back as product codes. The
 * apply page's values are first parsed into three pending lists, one for each table, and then
 * written in groups inside one transaction. Control names matter: list buttons, description boxes
 * and lookups find each other through them.
 */
#include "products/FormAdmProduto.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/FormAdmProdutoExporta.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

#include <memory>
#include <optional>

// QPointer goes back to null by itself when the form is destroyed, so test it before each use
// instead of keeping a copy of the raw pointer.
QPointer<TFormAdmProduto> FormAdmProduto;

namespace {

// The lookups of the screen, by the code edit that asks.
enum TLookupAdm {
    lkAdmFornecedor,
    lkAdmDepartamento,
    lkAdmSecao,
    lkAdmCategoria,
    lkAdmSubCategoria,
    lkAdmCatComissao,
    lkAdmAplicacao,
    lkAdmFamilia,
    // Brand, NCM and PIS/COFINS CST have a kind for each page because the filter and the apply
    // page ask different SQL. A kind without such a suffix uses the same SQL wherever it is
    // attached.
    lkAdmMarcaFiltro,
    lkAdmMarcaAplicar,
    lkAdmNCMFiltro,
    lkAdmNCMAplicar,
    lkAdmGrupoTrib,
    lkAdmCSTPisFiltro,
    lkAdmCSTPisAplicar,
    lkAdmCSTIPI
};

// Ticked products written per group of statements (the progress bar moves by group).
constexpr int ProdutosPorGrupoAdm = 250;

// Columns of the apply page that take a decimal number; the other numbers are codes (whole).
bool ColunaDecimalAdm(const QString &coluna)
{
    // The column name decides here, not the way the value was typed. A new decimal column has to
    // be added to this test, or LeNumeroAdm will read it as a whole number and refuse "12,5".
    return coluna == QLatin1String("estaliqipi") || coluna == QLatin1String("fpeoutrasdespforn");
}

// The caption a column's value is typed under, for the messages.
QString RotuloColunaAdm(const QString &coluna)
{
    // Only columns that go through number parsing need an entry, since the caption is used just in
    // LeNumeroAdm's messages. A column that is not listed is shown under its own name.
    static const QHash<QString, QString> rotulos{
        {QStringLiteral("prodeppcod"), QStringLiteral("Departamento")},
        {QStringLiteral("prosecpcod"), QStringLiteral("Seção")},
        {QStringLiteral("procatcod"), QStringLiteral("Categoria")},
        {QStringLiteral("proscatcod"), QStringLiteral("SubCategoria")},
        {QStringLiteral("profamcod"), QStringLiteral("Família")},
        {QStringLiteral("promarcascod"), QStringLiteral("Marca")},
        {QStringLiteral("estcecod"), QStringLiteral("Cat. Comissão")},
        {QStringLiteral("estappcod"), QStringLiteral("Aplicação")},
        {QStringLiteral("estenddeposito"), QStringLiteral("Depósito")},
        {QStringLiteral("estendrua"), QStringLiteral("Rua")},
        {QStringLiteral("estendpredio"), QStringLiteral("Prédio")},
        {QStringLiteral("estendnivel"), QStringLiteral("Nível")},
        {QStringLiteral("estendapto"), QStringLiteral("Apto")},
        {QStringLiteral("estaliqipi"), QStringLiteral("Aliq. IPI")},
        {QStringLiteral("fpeoutrasdespforn"), QStringLiteral("Valor/Perc")}};
    return rotulos.value(coluna, coluna);
}

// A number typed by the user, read with the pt-BR rules ("12,5" is 12.5; a lone point is taken
// as the decimal point, "12.5"); nothing for an empty text. A text that is not a number raises
// with a message naming the field.
std::optional<double> LeNumeroAdm(const QString &texto, const QString &rotulo, bool inteiro)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Whole numbers take no separators: "12,5" and "1.000" are both refused here, because
    // toLongLong accepts digits and a sign only.
    if (inteiro) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        // Reading into 64 bits first lets 3000000000 be refused instead of wrapping. The limits
        // keep the value inside an int, so the callers' int(*n) casts lose nothing.
        if (!ok || n > 2147483647LL || n < -2147483647LL)
            throw Exception(QStringLiteral("\"") + t +
                            QStringLiteral("\" não é um número inteiro válido para \"") + rotulo +
                            QStringLiteral("\"."));
        // A double holds each 32-bit integer exactly, so codes can share the return type with
        // decimals.
        return double(n);
    }
    // "12.5" becomes "12,5" before the conversion. The same rule turns "1.234" into 1.234 and not
    // into one thousand two hundred and thirty-four. A text with a comma or with two or more
    // points goes on unchanged.
    if (!t.contains(QLatin1Char(',')) && t.count(QLatin1Char('.')) == 1)
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    double valor = 0;
    // The message quotes the text as typed, because t may already have had its point swapped for a
    // comma.
    if (!TryStrToFloat(t, valor))
        throw Exception(QStringLiteral("\"") + texto.trimmed() +
                        QStringLiteral("\" não é um número válido para \"") + rotulo +
                        QStringLiteral("\". Digite só algarismos, com vírgula antes dos decimais "
                                       "(por exemplo 12,50)."));
    return valor;
}

// The products as an integer array literal for "= any(cast(:p as integer[]))".
QString ArrayProdutosAdm(const QList<int> &produtos)
{
    // Products 10 and 25 give "{10,25}". The whole group travels as one bound value however many
    // products it has, and an empty list gives "{}", which matches no row.
    QStringList itens;
    itens.reserve(produtos.size());
    for (int p : produtos)
        itens << QString::number(p);
    return QLatin1Char('{') + itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Builds a combo box that accepts only its listed items. The rest of the form reads the choice by
// position, so reordering the items of a combo changes the meaning of the tests on its ItemIndex.
TComboBox *EscolhaAdm(QWidget *pai, const char *nome, const QStringList &itens, int indice = 0)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    for (const QString &i : itens)
        c->Items().Add(i);
    c->SetItemIndex(indice);
    return c;
}

// A width of 0 sets no maximum, so the edit grows with its layout cell.
TEdit *EditAdm(QWidget *pai, const char *nome, int largura = 0)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

// A code line in the grid's row: label, code edit, list button and description box.
void LinhaCodigoAdm(QGridLayout *grade, int linha, QWidget *pai, const char *rotulo,
                    const char *nomeCodigo, const char *nomeDescricao, TEdit *&codigo,
                    TEdit *&descricao)
{
    // The names carry a contract. The code edit must start with "Edit" and contain "Cod", and the
    // description box must have the same name with "Des" in its place. LigaLookups and
    // BotaoDaLinhaAdm rebuild the other names from the code edit's name.
    const QString nome = QString::fromLatin1(nomeCodigo);
    CriaRotuloGrade(grade, linha, QStringLiteral("Label") + nome, QString::fromUtf8(rotulo));
    codigo = EditAdm(pai, nomeCodigo, 90);
    descricao = CriaEditDescricao(pai, QString::fromLatin1(nomeDescricao));
    // Dropping the four letters of "Edit" turns "EditFForCod" into the button name "bbFForCod",
    // the one BotaoDaLinhaAdm searches for later.
    TBitBtn *botao =
        CriaBotaoLista(pai, QStringLiteral("bb") + nome.mid(4), QString::fromUtf8(rotulo));
    PoeLinhaCodigo(grade, linha, codigo, botao, nullptr, descricao);
}

// The department, section, category and subcategory lines of a page ("F" the filter, "A" the
// apply page): Edit + page + Dep/Secp/Cat/Scat + Cod/Des, in the order of `edits`.
void GrupoDepartamentosAdm(QWidget *pai, QBoxLayout *coluna, const char *pagina,
                           const std::array<TEdit **, 8> &edits)
{
    const QString p = QString::fromLatin1(pagina);
    QGridLayout *g =
        GrupoGradeProduto(pai, coluna, QStringLiteral("Departamentalização"),
                          QStringLiteral("gb") + p + QStringLiteral("Departamentalizacao"));
    static const char *const niveis[][2] = {
        {"Departamento", "Dep"}, {"Seção", "Secp"}, {"Categoria", "Cat"}, {"SubCategoria", "Scat"}};
    // Each level uses two entries of `edits`, code then description. For page "F" and i = 1 the
    // names are "EditFSecpCod" and "EditFSecpDes", stored through edits[2] and edits[3], so the
    // caller's array has to follow the order of `niveis`.
    for (int i = 0; i < 4; ++i) {
        const QString nome = QStringLiteral("Edit") + p + QString::fromLatin1(niveis[i][1]);
        // The toLatin1() temporaries live until the end of this call, which is long enough because
        // LinhaCodigoAdm turns the names into strings of its own. Do not store these pointers.
        LinhaCodigoAdm(g, i, g->parentWidget(), niveis[i][0],
                       (nome + QStringLiteral("Cod")).toLatin1().constData(),
                       (nome + QStringLiteral("Des")).toLatin1().constData(), *edits[2 * i],
                       *edits[2 * i + 1]);
    }
}

// A labelled combo box on the next row of the grid.
TComboBox *LinhaEscolhaAdm(QGridLayout *grade, int &linha, const char *rotulo, const char *nome,
                           const QStringList &itens)
{
    CriaRotuloGrade(grade, linha, QStringLiteral("Label") + QString::fromLatin1(nome),
                    QString::fromUtf8(rotulo));
    TComboBox *c = EscolhaAdm(grade->parentWidget(), nome, itens);
    // `linha` belongs to the caller and moves on only here, after the label has used the same row.
    // The next call, or a row placed by hand, then finds a free line.
    grade->addWidget(c, linha++, 1, Qt::AlignLeft);
    return c;
}

// The group "Endereço" of a page: the summary address and the five numbers, plain edits.
void GrupoEnderecoAdm(QWidget *pai, QBoxLayout *coluna, const char *nomeGrupo,
                      const std::array<std::pair<TEdit **, const char *>, 6> &edits)
{
    QGridLayout *g =
        GrupoGradeProduto(pai, coluna, QStringLiteral("Endereço"), QString::fromLatin1(nomeGrupo));
    static const char *const rotulos[] = {
        "Endereço resumido", "Depósito", "Rua", "Prédio", "Nível", "Apto"};
    // Captions and edits are paired by position: the summary address comes first, then depósito,
    // rua, prédio, nível and apto. The first is free text and gets no width limit, while the five
    // numbers are kept narrow.
    for (int i = 0; i < 6; ++i) {
        CriaRotuloGrade(g, i, QStringLiteral("Label") + QString::fromLatin1(edits[i].second),
                        QString::fromUtf8(rotulos[i]));
        *edits[i].first = EditAdm(g->parentWidget(), edits[i].second, i == 0 ? 0 : 90);
        g->addWidget(*edits[i].first, i, 1, Qt::AlignLeft);
    }
}

// Finds the list button that LinhaCodigoAdm made for a code edit, by name, among the children of
// the edit's parent. The result is null when the button sits under another parent or its name does
// not follow the "bb" rule.
TBitBtn *BotaoDaLinhaAdm(TEdit *codigo)
{
    return codigo->parentWidget()->findChild<TBitBtn *>(QStringLiteral("bb") +
                                                        codigo->objectName().mid(4));
}

// The positions are read by SimNaoAdm: 0 means no choice, 1 is 'S' and 2 is 'N'. The filter and
// the apply page share this one list, so a change in its order reaches both.
const QStringList &ItensDisponivelAdm()
{
    static const QStringList itens{QStringLiteral("Não se aplica"), QStringLiteral("Vende"),
                                   QStringLiteral("Não Vende")};
    return itens;
}

// 'S' for "Vende", 'N' for the third item; nothing for "Não se aplica".
QString SimNaoAdm(const TComboBox *c)
{
    // Position 0 and a combo without a selection both end in the empty string. The filter takes
    // that as no condition, and the apply page takes it as a column to leave alone.
    if (c->ItemIndex() == 1)
        return QStringLiteral("S");
    if (c->ItemIndex() == 2)
        return QStringLiteral("N");
    return QString();
}

} // namespace

TFormAdmProduto::TFormAdmProduto(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAdmProduto"));
    SetCaption(QStringLiteral("Administração de Produtos"));
    SetKeyPreview(true);
    resize(1040, 680);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ADMINISTRAÇÃO DE PRODUTOS [v26.05.13.1]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QString(), 4);
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                               QStringLiteral("Exportar Produtos Geral"), 12);
    tbExportarProEntrada = AdicionaBotao(ToolBar1, QStringLiteral("tbExportarProEntrada"),
                                         QStringLiteral("Exportar C/ Entrada"),
                                         QStringLiteral("Somente produtos que contém entrada"), 12);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QString(), 13);
    tbImprimir->SetVisible(false);
    ToolBar1->AddSeparator();
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 20);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 21);
    AdicionaBarraTopo(ToolBar1);

    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabFiltro = PageControl1->AddPage(QStringLiteral("Filtro"));
    TabFiltro->SetName(QStringLiteral("TabFiltro"));
    TabProdutos = PageControl1->AddPage(QStringLiteral("Produtos"));
    TabProdutos->SetName(QStringLiteral("TabProdutos"));
    TabAplicar = PageControl1->AddPage(QStringLiteral("Aplicar"));
    TabAplicar->SetName(QStringLiteral("TabAplicar"));

    // The order counts. The pages must exist before they are filled, LigaLookups needs the code
    // edits of both pages, and AtualizaBotoes at the end reads the queries that MontaProdutos
    // creates.
    MontaFiltro();
    MontaProdutos();
    MontaAplicar();
    LigaLookups();

    tbSelecionar->OnClick = {this, &TFormAdmProduto::tbSelecionarClick};
    tbExportar->OnClick = {this, &TFormAdmProduto::tbExportarClick};
    tbExportarProEntrada->OnClick = {this, &TFormAdmProduto::tbExportarProEntradaClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbAplicar->OnClick = {this, &TFormAdmProduto::bbAplicarClick};
    // Attached after MontaFiltro has filled the combo and set its first item, so building the
    // screen cannot run the handler.
    CbStatusVenda->OnChange = {this, &TFormAdmProduto::CbStatusVendaChange};
    // No query has been opened yet, so both export buttons start disabled.
    AtualizaBotoes();
}

TFormAdmProduto::~TFormAdmProduto() = default;

// Builds the filter page in two columns and stores each control in a field that MontaCondicoes
// reads later. Nothing is queried here. The starting choices already limit the list: products in
// line, ordered by description, at most 1000 rows.
void TFormAdmProduto::MontaFiltro()
{
    QWidget *f = TabFiltro;
    auto *colunas = new QHBoxLayout(f);
    auto *esquerda = new QVBoxLayout;
    auto *direita = new QVBoxLayout;
    colunas->addLayout(esquerda, 1);
    colunas->addLayout(direita, 1);

    auto *gBusca = new TGroupBox(QStringLiteral("Busca Avançada"), f);
    gBusca->SetName(QStringLiteral("gbBusca"));
    auto *lb = new QGridLayout(gBusca);
    CriaRotuloGrade(lb, 0, QStringLiteral("LabelFBusca"), QStringLiteral("Trecho"));
    EditFBusca = EditAdm(gBusca, "EditFBusca");
    TCompCtrl::Cria(EditFBusca)->AceitarMaiusculas();
    lb->addWidget(EditFBusca, 0, 1);
    CriaRotuloGrade(lb, 1, QStringLiteral("LabelFCampo"), QStringLiteral("Campo"));
    // The positions match `camposBusca` in MontaCondicoes: item 2, "NCM", searches proncm and item
    // 3 searches estnatreceita. Add or move items in both places together.
    CBFCampo = EscolhaAdm(gBusca, "CBFCampo",
                          {QStringLiteral("Descrição Produto"), QStringLiteral("Embalagem"),
                           QStringLiteral("NCM"), QStringLiteral("Nat. Receita"),
                           QStringLiteral("Referência")});
    lb->addWidget(CBFCampo, 1, 1, Qt::AlignLeft);
    esquerda->addWidget(gBusca);

    auto *gForn = new TGroupBox(QStringLiteral("Fornecedores"), f);
    gForn->SetName(QStringLiteral("gbFFornecedores"));
    auto *lf = new QGridLayout(gForn);
    LinhaCodigoAdm(lf, 0, gForn, "Fornecedor", "EditFForCod", "EditFForDes", EditFForCod,
                   EditFForDes);
    esquerda->addWidget(gForn);

    GrupoDepartamentosAdm(f, esquerda, "F",
                          {&EditFDepCod, &EditFDepDes, &EditFSecpCod, &EditFSecpDes, &EditFCatCod,
                           &EditFCatDes, &EditFScatCod, &EditFScatDes});

    auto *gOut = new TGroupBox(QStringLiteral("Outros"), f);
    gOut->SetName(QStringLiteral("gbFOutros"));
    auto *lo = new QGridLayout(gOut);
    LinhaCodigoAdm(lo, 0, gOut, "Cat. Comissão", "EditFCECod", "EditFCEDes", EditFCECod,
                   EditFCEDes);
    LinhaCodigoAdm(lo, 1, gOut, "Aplicação", "EditFApCod", "EditFApDes", EditFApCod, EditFApDes);
    LinhaCodigoAdm(lo, 2, gOut, "Família", "EditFFamCod", "EditFFamDes", EditFFamCod, EditFFamDes);
    LinhaCodigoAdm(lo, 3, gOut, "Marca", "EditMarcaCod", "EditMarcaDes", EditMarcaCod,
                   EditMarcaDes);
    esquerda->addWidget(gOut);
    esquerda->addStretch(1);

    auto *gTrib = new TGroupBox(QStringLiteral("Tributação"), f);
    gTrib->SetName(QStringLiteral("gbFTributacao"));
    auto *lt = new QGridLayout(gTrib);
    // MontaCondicoes tests position 1 as "is not null" and position 2 as "is null"; position 0
    // adds nothing.
    const QStringList indiferente{QStringLiteral("Indiferente"), QStringLiteral("Sim"),
                                  QStringLiteral("Não")};
    CriaRotuloGrade(lt, 0, QStringLiteral("LabelNCM"), QStringLiteral("Possui NCM"));
    cbNCM = EscolhaAdm(gTrib, "cbNCM", indiferente);
    lt->addWidget(cbNCM, 0, 1, Qt::AlignLeft);
    CriaRotuloGrade(lt, 1, QStringLiteral("LabelPossuiCEST"), QStringLiteral("Possui CEST"));
    cbPossuiCEST = EscolhaAdm(gTrib, "cbPossuiCEST", indiferente);
    lt->addWidget(cbPossuiCEST, 1, 1, Qt::AlignLeft);
    LinhaCodigoAdm(lt, 2, gTrib, "NCM", "EditFNCMCod", "EditFNCMDes", EditFNCMCod, EditFNCMDes);
    LinhaCodigoAdm(lt, 3, gTrib, "CEST", "EditFCestCod", "EditFCestDes", EditFCestCod,
                   EditFCestDes);
    LinhaCodigoAdm(lt, 4, gTrib, "Grupo Trib.", "EditFGTCod", "EditFGTDes", EditFGTCod, EditFGTDes);
    LinhaCodigoAdm(lt, 5, gTrib, "CST Pis/Cofins", "EditFCSTPISCod", "EditFCSTPISDes",
                   EditFCSTPISCod, EditFCSTPISDes);
    LinhaCodigoAdm(lt, 6, gTrib, "CST IPI", "EditIPICod", "EditIPIDes", EditIPICod, EditIPIDes);
    direita->addWidget(gTrib);

    auto *gSit = new TGroupBox(QStringLiteral("Situação"), f);
    gSit->SetName(QStringLiteral("gbFSituacao"));
    auto *ls = new QGridLayout(gSit);
    int linha = 0;
    // The lambda and the rows placed by hand share `linha` by reference. The five combos below
    // take rows 0 to 4, the record limit takes row 5, the sale status row 6 and the days row 7.
    auto combo = [&](const char *rotulo, const char *nome, const QStringList &itens) {
        return LinhaEscolhaAdm(ls, linha, rotulo, nome, itens);
    };
    cbDispVen1 = combo("Disponível Venda", "cbDispVen1", ItensDisponivelAdm());
    cbDispFV1 = combo("Disponível Força de Venda", "cbDispFV1", ItensDisponivelAdm());
    cbb2b = combo("B2B", "cbb2b", ItensDisponivelAdm());
    // "Ativos" comes first and so is the default, which means products out of line stay hidden
    // until the user chooses otherwise. The similar combo of the apply page has other positions,
    // so the two indexes cannot be exchanged.
    cbForadeLinha =
        combo("Fora de Linha", "cbForadeLinha",
              {QStringLiteral("Ativos"), QStringLiteral("Fora de Linha"), QStringLiteral("Todos")});
    // These positions index `ordens` in MontaCondicoes.
    cbOrdem = combo("Ordenação", "cbOrdem",
                    {QStringLiteral("Descrição"), QStringLiteral("Código"),
                     QStringLiteral("Referência"), QStringLiteral("NCM")});
    CriaRotuloGrade(ls, linha, QStringLiteral("LabelNumRegistros"),
                    QStringLiteral("Limitar Número de Registros"));
    EditNumRegistros = EditAdm(gSit, "EditNumRegistros", 90);
    // A starting value, not a ceiling. With the box cleared no limit is sent, and with 0 the query
    // returns no rows.
    EditNumRegistros->SetText(QStringLiteral("1000"));
    TCompCtrl::Cria(EditNumRegistros)->AceitarNumeros();
    ls->addWidget(EditNumRegistros, linha++, 1, Qt::AlignLeft);
    CbStatusVenda = combo("Status de Venda", "CbStatusVenda",
                          {QStringLiteral("Todos"), QStringLiteral("Nunca Vendido"),
                           QStringLiteral("Ultimos X Dias")});
    CriaRotuloGrade(ls, linha, QStringLiteral("LabelDiasStatusVenda"), QStringLiteral("Dias"));
    EditDiasStatusVenda = EditAdm(gSit, "EditDiasStatusVenda", 90);
    // CbStatusVendaChange enables this box only while the third status is chosen.
    EditDiasStatusVenda->SetEnabled(false);
    TCompCtrl::Cria(EditDiasStatusVenda)->AceitarNumeros();
    ls->addWidget(EditDiasStatusVenda, linha++, 1, Qt::AlignLeft);
    direita->addWidget(gSit);

    GrupoEnderecoAdm(f, direita, "gbFEndereco",
                     {{{&EditFEndereco, "EditFEndereco"},
                       {&EditFDep, "EditFDep"},
                       {&EditFRua, "EditFRua"},
                       {&EditFPredio, "EditFPredio"},
                       {&EditFNivel, "EditFNivel"},
                       {&EditFApto, "EditFApto"}}});
    direita->addStretch(1);
}

// Creates the two queries and the grid. QueryPro gets its fields declared in advance and feeds the
// grid; QProRell declares none, has no grid on this page and serves the export of products with a
// receipt. Both stay closed until tbSelecionarClick gives them their SQL.
void TFormAdmProduto::MontaProdutos()
{
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    struct TCampoAdm
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *formato;
    };
    // Each name has to match a column or alias of the select built in tbSelecionarClick. A field
    // added here needs its column there too. The order is free, since the grid has its own column
    // list.
    const TCampoAdm campos[] = {{"chk", ftString, 1, nullptr},
                                {"procod", ftInteger, 0, nullptr},
                                {"proref", ftString, 60, nullptr},
                                {"prodes", ftString, 120, nullptr},
                                {"uvedes", ftString, 60, nullptr},
                                {"uveun", ftString, 10, nullptr},
                                {"uvecodbar", ftString, 30, nullptr},
                                {"uvedivunit", ftFloat, 0, nullptr},
                                {"uvepesobruto", ftFloat, 0, "##,##0.000"},
                                {"uvepesoliq", ftFloat, 0, "##,##0.000"},
                                {"situacao", ftString, 7, nullptr},
                                {"genero", ftString, 2, nullptr},
                                {"proncm", ftString, 20, nullptr},
                                {"procest", ftString, 20, nullptr},
                                {"uf", ftString, 2, nullptr},
                                {"gtcod", ftInteger, 0, nullptr},
                                {"figtributaria", ftString, 40, nullptr},
                                {"cred_icms", ftString, 1, nullptr},
                                {"csticms", ftString, 4, nullptr},
                                {"aliqicms", ftFloat, 0, nullptr},
                                {"reducaoicms", ftFloat, 0, nullptr},
                                {"mva", ftFloat, 0, nullptr},
                                {"estcstpiscofinscod", ftString, 4, nullptr},
                                {"pis", ftFloat, 0, "##,##0.00"},
                                {"cofins", ftFloat, 0, "##,##0.00"},
                                {"natreceita", ftString, 4, nullptr},
                                {"estcstipicod", ftString, 4, nullptr},
                                {"estaliqipi", ftFloat, 0, "##,##0.00"},
                                {"marcasdes", ftString, 60, nullptr},
                                {"deppdes", ftString, 254, nullptr},
                                {"secpdes", ftString, 254, nullptr},
                                {"catdes", ftString, 254, nullptr},
                                {"scatdes", ftString, 254, nullptr},
                                {"parcod", ftInteger, 0, nullptr},
                                {"parfan", ftString, 120, nullptr},
                                {"fornuf", ftString, 2, nullptr},
                                {"marcascod", ftInteger, 0, nullptr},
                                {"deppcod", ftInteger, 0, nullptr},
                                {"secpcod", ftInteger, 0, nullptr},
                                {"catcod", ftInteger, 0, nullptr},
                                {"scatcod", ftInteger, 0, nullptr},
                                {"fpeoutrasdespforntipovalor", ftString, 1, nullptr},
                                {"fpeoutrasdespforn", ftFloat, 0, nullptr},
                                {"famdes", ftString, 40, nullptr},
                                {"estendresumido", ftString, 40, nullptr},
                                {"estenddeposito", ftInteger, 0, nullptr},
                                {"estendrua", ftInteger, 0, nullptr},
                                {"estendpredio", ftInteger, 0, nullptr},
                                {"estendnivel", ftInteger, 0, nullptr},
                                {"estendapto", ftInteger, 0, nullptr},
                                {"gtfcpaliqicms", ftFloat, 0, nullptr},
                                {"gtfcpaliqicmsst", ftFloat, 0, nullptr}};
    // Text sizes above 30 get a smaller display width: proref with 60 is shown at 20 and prodes
    // with 120 at 40, while uvecodbar with 30 keeps the width that follows from its size.
    for (const TCampoAdm &c : campos) {
        TField &campo = QueryPro->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        if (c.formato)
            campo.SetDisplayFormat(QString::fromLatin1(c.formato));
        // Long texts shown narrower than their size; the grid scrolls sideways.
        if (c.tipo == ftString && c.tamanho > 30)
            campo.SetDisplayWidth(c.tamanho > 60 ? 40 : 20);
    }
    // Cached updates make `chk` editable although it is just a constant in the select. Edit and
    // Post change the rows held in memory, and no code here sends those changes to the database.
    QueryPro->SetCachedUpdates(true);
    DSPro = new TDataSource(this);
    DSPro->setObjectName(QStringLiteral("DSPro"));
    DSPro->SetDataSet(QueryPro);

    QProRell = new TQuery(&dbvux(), this);
    QProRell->setObjectName(QStringLiteral("QProRell"));
    DsProRell = new TDataSource(this);
    DsProRell->setObjectName(QStringLiteral("DsProRell"));
    DsProRell->SetDataSet(QProRell);

    auto *l = new QVBoxLayout(TabProdutos);
    DBGrid1 = new TDBGrid(TabProdutos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DSPro);
    // The user cannot type in the grid. Ticks are written by InverteMarca and MarcaTodos directly
    // on the data set, which the read-only grid does not prevent.
    DBGrid1->SetReadOnly(true);
    // The order here is the order on screen. `chk` has to stay first because the AfterOpen handler
    // resets the title of column 0. The supplier's other expenses and the two gtfcp fields are
    // loaded in QueryPro but have no column.
    const std::pair<const char *, const char *> colunas[] = {
        {"chk", " "},
        {"procod", "Cód.Pro"},
        {"proref", "Referência"},
        {"prodes", "Descrição"},
        {"uvedes", "Embalagem"},
        {"uveun", "UND"},
        {"uvecodbar", "Cod.Barras"},
        {"uvedivunit", "Divisor"},
        {"uvepesobruto", "Peso.Bruto"},
        {"uvepesoliq", "Peso.Líq"},
        {"situacao", "Situacao"},
        {"genero", "Gênero"},
        {"proncm", "NCM"},
        {"procest", "CEST"},
        {"uf", "UF"},
        {"gtcod", "Cód.GT"},
        {"figtributaria", "Descrição Figura Tributária"},
        {"cred_icms", "Créd.ICMS"},
        {"csticms", "CST.ICMS"},
        {"aliqicms", "Alíq.ICMS"},
        {"reducaoicms", "Red.ICMS"},
        {"mva", "MVA"},
        {"estcstpiscofinscod", "CST PIS/COFINS"},
        {"pis", "Aliq.PIS"},
        {"cofins", "Aliq.COFINS"},
        {"natreceita", "Nat.Receita"},
        {"estcstipicod", "CST IPI"},
        {"estaliqipi", "Alíq.IPI"},
        {"marcascod", "Cód.Marca"},
        {"marcasdes", "Marca"},
        {"deppcod", "Cód.Dep"},
        {"deppdes", "Departamento"},
        {"secpcod", "Cód.Sec"},
        {"secpdes", "Seção"},
        {"catcod", "Cód.Cat"},
        {"catdes", "Categoria"},
        {"scatcod", "Cód.Sub"},
        {"scatdes", "Subcategoria"},
        {"famdes", "Família"},
        {"parcod", "Cód.Forn"},
        {"parfan", "Fornecedor"},
        {"fornuf", "UF"},
        {"estendresumido", "Endereço"},
        {"estenddeposito", "Depósito"},
        {"estendrua", "Rua"},
        {"estendpredio", "Prédio"},
        {"estendnivel", "Nível"},
        {"estendapto", "Apto"}};
    for (const auto &c : colunas)
        AdicionaColuna(DBGrid1, c.first, QString::fromUtf8(c.second));
    l->addWidget(DBGrid1);
    DBGrid1->OnDblClick = {this, &TFormAdmProduto::DBGrid1DblClick};
    DBGrid1->OnKeyPress = {this, &TFormAdmProduto::DBGrid1KeyPress};
    DBGrid1->OnTitleClick = {this, &TFormAdmProduto::DBGrid1TitleClick};

    // Freshly opened rows come back unticked, so the title must return to the blank mark as well.
    // With an old "X" left there, the next click on it would untick all the rows instead of
    // ticking them.
    QueryPro->AfterOpen = {this, [this](TDataSet &) {
                               if (DBGrid1->Columns().Count() > 0)
                                   DBGrid1->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
                               AtualizaBotoes();
                           }};
    QueryPro->AfterClose = {this, [this](TDataSet &) { AtualizaBotoes(); }};
    QProRell->AfterOpen = {this, [this](TDataSet &) { AtualizaBotoes(); }};
    QProRell->AfterClose = {this, [this](TDataSet &) { AtualizaBotoes(); }};
}

// Builds the page with the values to write. An empty edit, "Não se aplica" and a grey check box
// each mean that the column is left as it is, so the user fills in just what should change. The
// two kind combos, for the supplier and for its expenses, count only when their companion edit has
// text.
void TFormAdmProduto::MontaAplicar()
{
    QWidget *a = TabAplicar;
    auto *geral = new QVBoxLayout(a);
    auto *colunas = new QHBoxLayout;
    geral->addLayout(colunas, 1);
    auto *esquerda = new QVBoxLayout;
    auto *direita = new QVBoxLayout;
    colunas->addLayout(esquerda, 1);
    colunas->addLayout(direita, 1);

    auto *gForn = new TGroupBox(QStringLiteral("Fornecedores"), a);
    gForn->SetName(QStringLiteral("gbAFornecedores"));
    auto *lf = new QGridLayout(gForn);
    LinhaCodigoAdm(lf, 0, gForn, "Fornecedor", "EditAForCod", "EditAForDes", EditAForCod,
                   EditAForDes);
    CriaRotuloGrade(lf, 1, QStringLiteral("LabelFornTipo"), QStringLiteral("Tipo"));
    // AplicaProdutos reads position 1 as the principal supplier, 'P', and anything else as
    // alternative, 'A'.
    cbFornTipo = EscolhaAdm(gForn, "cbFornTipo",
                            {QStringLiteral("Alternativo"), QStringLiteral("Principal")});
    lf->addWidget(cbFornTipo, 1, 1, Qt::AlignLeft);
    esquerda->addWidget(gForn);

    GrupoDepartamentosAdm(a, esquerda, "A",
                          {&EditADepCod, &EditADepDes, &EditASecpCod, &EditASecpDes, &EditACatCod,
                           &EditACatDes, &EditAScatCod, &EditAScatDes});

    auto *gTrib = new TGroupBox(QStringLiteral("Tributação"), a);
    gTrib->SetName(QStringLiteral("gbATributacao"));
    auto *lt = new QGridLayout(gTrib);
    LinhaCodigoAdm(lt, 0, gTrib, "NCM", "EditANCMCod", "EditANCMDes", EditANCMCod, EditANCMDes);
    LinhaCodigoAdm(lt, 1, gTrib, "CEST", "EditACestCod", "EditACestDes", EditACestCod,
                   EditACestDes);
    // An empty CEST box means no change, so clearing the stored CEST needs this separate box. When
    // it is ticked, a code typed beside it is ignored.
    cbACESTExtCod = new TCheckBox(QStringLiteral("Apagar"), gTrib);
    cbACESTExtCod->SetName(QStringLiteral("cbACESTExtCod"));
    lt->addWidget(cbACESTExtCod, 1, 2);
    LinhaCodigoAdm(lt, 2, gTrib, "CST Pis/Cofins", "EditACSTPisCofinsCod", "EditACSTPisCofinsDes",
                   EditACSTPisCofinsCod, EditACSTPisCofinsDes);
    LinhaCodigoAdm(lt, 3, gTrib, "CST IPI", "EditAIPICod", "EditAIPIDes", EditAIPICod, EditAIPIDes);
    CriaRotuloGrade(lt, 4, QStringLiteral("LabelAAliqIPI"), QStringLiteral("Aliq. IPI"));
    EditAAliqIPI = EditAdm(gTrib, "EditAAliqIPI", 90);
    lt->addWidget(EditAAliqIPI, 4, 1, Qt::AlignLeft);
    // Grey (the initial state) leaves the flag as it is; ticked writes 'S', clear 'N'.
    ChAproveitaIPI = new TCheckBox(QStringLiteral("Aproveita créd.IPI"), gTrib);
    ChAproveitaIPI->SetName(QStringLiteral("ChAproveitaIPI"));
    ChAproveitaICMS = new TCheckBox(QStringLiteral("Aproveita créd.ICMS"), gTrib);
    ChAproveitaICMS->SetName(QStringLiteral("ChAproveitaICMS"));
    for (TCheckBox *c : {ChAproveitaIPI, ChAproveitaICMS}) {
        c->SetAllowGrayed(true);
        c->SetState(cbGrayed);
        c->SetHint(QStringLiteral("Cinza: não alterar"));
    }
    lt->addWidget(ChAproveitaIPI, 5, 1);
    lt->addWidget(ChAproveitaICMS, 6, 1);
    direita->addWidget(gTrib);

    auto *gOut = new TGroupBox(QStringLiteral("Outros"), a);
    gOut->SetName(QStringLiteral("gbAOutros"));
    auto *lo = new QGridLayout(gOut);
    LinhaCodigoAdm(lo, 0, gOut, "Cat. Comissão", "EditACeCod", "EditACeDes", EditACeCod,
                   EditACeDes);
    LinhaCodigoAdm(lo, 1, gOut, "Aplicação", "EditAAppCod", "EditAAppDes", EditAAppCod,
                   EditAAppDes);
    LinhaCodigoAdm(lo, 2, gOut, "Família", "EditAFamCod", "EditAFamDes", EditAFamCod, EditAFamDes);
    LinhaCodigoAdm(lo, 3, gOut, "Marca", "EditAMarcaCod", "EditAMarcaDes", EditAMarcaCod,
                   EditAMarcaDes);
    auto *gDesp = new TGroupBox(QStringLiteral("Outras Desp. Fornecedor"), gOut);
    gDesp->SetName(QStringLiteral("gbDespForn"));
    auto *lde = new QHBoxLayout(gDesp);
    lde->addWidget(new TLabel(QStringLiteral("Valor/Perc"), gDesp));
    EditDespForn = EditAdm(gDesp, "EditDespForn", 90);
    lde->addWidget(EditDespForn);
    lde->addWidget(new TLabel(QStringLiteral("Tipo"), gDesp));
    // Position 1 writes 'V' and anything else writes 'P'.
    cbDespFornTipo = EscolhaAdm(gDesp, "cbDespFornTipo",
                                {QStringLiteral("Percentual"), QStringLiteral("Valor")});
    lde->addWidget(cbDespFornTipo);
    lde->addStretch(1);
    lo->addWidget(gDesp, 4, 0, 1, 2);
    esquerda->addWidget(gOut);
    esquerda->addStretch(1);

    auto *gSit = new TGroupBox(QStringLiteral("Situação"), a);
    gSit->SetName(QStringLiteral("gbASituacao"));
    auto *ls = new QGridLayout(gSit);
    int linha = 0;
    auto combo = [&](const char *rotulo, const char *nome, const QStringList &itens) {
        return LinhaEscolhaAdm(ls, linha, rotulo, nome, itens);
    };
    // Here position 0 means no change, so "Ativos" is 1 and "Fora de Linha" is 2, one step further
    // than in the filter page's combo.
    cbAForadeLinha = combo("Fora de Linha", "cbAForadeLinha",
                           {QStringLiteral("Não se aplica"), QStringLiteral("Ativos"),
                            QStringLiteral("Fora de Linha")});
    cbDispVen2 = combo("Disponível Venda", "cbDispVen2", ItensDisponivelAdm());
    cbDispFV2 = combo("Disponível Força de Venda", "cbDispFV2", ItensDisponivelAdm());
    // The last caption differs from ItensDisponivelAdm, but the positions agree, and they are what
    // SimNaoAdm reads.
    cbAb2b = combo(
        "B2B", "cbAb2b",
        {QStringLiteral("Não se aplica"), QStringLiteral("Vende"), QStringLiteral("Não venda")});
    direita->addWidget(gSit);

    // In spite of their DBEdit names, these are ordinary edits with no data source. They do not
    // show the current product's address, and their text is read only when the user applies.
    GrupoEnderecoAdm(a, direita, "gbAEndereco",
                     {{{&DBEditEndereco, "DBEditEndereco"},
                       {&DBEditDep, "DBEditDep"},
                       {&DBEditRua, "DBEditRua"},
                       {&DBEditPredio, "DBEditPredio"},
                       {&DBEditNivel, "DBEditNivel"},
                       {&DBEditApto, "DBEditApto"}}});
    direita->addStretch(1);

    auto *rodape = new QHBoxLayout;
    Prgss = new TProgressBar(a);
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->SetVisible(false);
    rodape->addWidget(Prgss, 1);
    bbAplicar = new TBitBtn(a);
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetCaption(QStringLiteral("&Aplicar"));
    rodape->addWidget(bbAplicar);
    geral->addLayout(rodape);
}

// Connects each code edit with its description box, its list button and the SQL behind it. It has
// to run after both pages are built, because the edits are taken from fields and the other
// controls are searched by name.
void TFormAdmProduto::LigaLookups()
{
    const QList<std::pair<TEdit *, int>> codigos{{EditFForCod, lkAdmFornecedor},
                                                 {EditAForCod, lkAdmFornecedor},
                                                 {EditFDepCod, lkAdmDepartamento},
                                                 {EditADepCod, lkAdmDepartamento},
                                                 {EditFSecpCod, lkAdmSecao},
                                                 {EditASecpCod, lkAdmSecao},
                                                 {EditFCatCod, lkAdmCategoria},
                                                 {EditACatCod, lkAdmCategoria},
                                                 {EditFScatCod, lkAdmSubCategoria},
                                                 {EditAScatCod, lkAdmSubCategoria},
                                                 {EditFCECod, lkAdmCatComissao},
                                                 {EditACeCod, lkAdmCatComissao},
                                                 {EditFApCod, lkAdmAplicacao},
                                                 {EditAAppCod, lkAdmAplicacao},
                                                 {EditFFamCod, lkAdmFamilia},
                                                 {EditAFamCod, lkAdmFamilia},
                                                 {EditMarcaCod, lkAdmMarcaFiltro},
                                                 {EditAMarcaCod, lkAdmMarcaAplicar},
                                                 {EditFNCMCod, lkAdmNCMFiltro},
                                                 {EditANCMCod, lkAdmNCMAplicar},
                                                 {EditFGTCod, lkAdmGrupoTrib},
                                                 {EditFCSTPISCod, lkAdmCSTPisFiltro},
                                                 {EditACSTPisCofinsCod, lkAdmCSTPisAplicar},
                                                 {EditIPICod, lkAdmCSTIPI},
                                                 {EditAIPICod, lkAdmCSTIPI}};
    // Swaps the last "Cod" of the name for "Des", so "EditFSecpCod" leads to "EditFSecpDes" under
    // the same parent. The name must contain "Cod", otherwise there is no position to replace.
    auto descricao = [](TEdit *codigo) {
        QString nome = codigo->objectName();
        nome.replace(nome.lastIndexOf(QStringLiteral("Cod")), 3, QStringLiteral("Des"));
        return codigo->parentWidget()->findChild<TEdit *>(nome);
    };
    for (const auto &[edit, tipo] : codigos) {
        // The edit itself is the key. RetornaSQLLookup receives the asking control as sender and
        // finds its kind here, which lets one callback serve the whole list.
        lookups_.insert(edit, tipo);
        TCriadorLookup::Create(
            edit, {descricao(edit)}, BotaoDaLinhaAdm(edit),
            [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); });
    }
    // CEST does not pass through RetornaSQLLookup. One SQL builder, kept in a member, serves the
    // CEST edits of both pages through its own callback, so neither edit is in lookups_.
    sqlCest_ =
        TCriadorSQL::Create(QStringLiteral("cest"), QStringLiteral("cestnum as CEST "),
                            QStringLiteral("cast(cestdes as varchar(250)) as Descricao"), this);
    for (TEdit *edit : {EditFCestCod, EditACestCod})
        TCriadorLookup::Create(edit, {descricao(edit)}, BotaoDaLinhaAdm(edit),
                               sqlCest_->Callback());
}

// Gives the SQL for a lookup. With `tipo` 1 it finds the description of a typed code, and with 2
// it lists codes and descriptions for a typed description; `:0` stands for the typed value in
// both. For another `tipo` or an unknown sender `sql` stays as it came.
void TFormAdmProduto::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const auto it = lookups_.constFind(sender);
    if (it == lookups_.constEnd())
        return;
    // The filters the cost adjustment has too.
    static const QHash<int, TLookupFiltroProduto> comuns{
        {lkAdmFornecedor, TLookupFiltroProduto::Fornecedor},
        {lkAdmDepartamento, TLookupFiltroProduto::Departamento},
        {lkAdmSecao, TLookupFiltroProduto::Secao},
        {lkAdmCategoria, TLookupFiltroProduto::Categoria},
        {lkAdmSubCategoria, TLookupFiltroProduto::SubCategoria},
        {lkAdmCatComissao, TLookupFiltroProduto::CatComissao},
        {lkAdmFamilia, TLookupFiltroProduto::Familia},
        {lkAdmNCMFiltro, TLookupFiltroProduto::NCMDeProduto},
        {lkAdmGrupoTrib, TLookupFiltroProduto::GrupoTrib},
    };
    // The kinds in `comuns` are answered by the shared routine and return here. The switch below
    // handles the remaining ones, so a new kind needs either an entry in the map or a case.
    if (const auto comum = comuns.constFind(*it); comum != comuns.constEnd()) {
        sql = SQLLookupFiltroProduto(*comum, tipo);
        return;
    }
    const bool codigo = tipo == 1;
    // The company is the session's own number, never typed text.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    // Brands still in use: without products or stock rows, or with one row in line.
    const QString marcasEmLinha = QStringLiteral(
        " from marcas left join pro on promarcascod = marcascod left join est on estprocod = "
        "procod where (procod is null or estprocod is null or estforalinha = 'N') ");
    switch (*it) {
    case lkAdmAplicacao:
        sql = codigo ? QStringLiteral("select appdes from app where appcod = :0")
                     : QStringLiteral("select appcod, appdes from app where appdes like :0 order "
                                      "by appdes");
        break;
    case lkAdmMarcaFiltro:
        // The joins with products and stock repeat a brand once for each of its rows; distinct
        // brings it back to one line. In the list form, "order by 2" sorts by the description.
        sql = codigo ? QStringLiteral("select distinct marcasdes") + marcasEmLinha +
                           QStringLiteral("and marcascod = :0")
                     : QStringLiteral("select distinct marcascod as Cód, marcasdes as Descrição") +
                           marcasEmLinha + QStringLiteral("and marcasdes like :0 order by 2");
        break;
    case lkAdmMarcaAplicar:
        sql = codigo ? QStringLiteral("select marcasdes from marcas where marcascod = :0")
                     : QStringLiteral("select marcascod as Código, marcasdes as Descrição from "
                                      "marcas where cast(marcasdes as varchar(254)) like :0 order "
                                      "by marcasdes");
        break;
    case lkAdmNCMAplicar:
        sql = codigo ? QStringLiteral("select ncmdes from ncm where ncmnum = :0")
                     : QStringLiteral("select ncmnum as Codigo, ncmdes as Descrição from ncm "
                                      "where ncmdes like :0 order by ncmdes");
        break;
    case lkAdmCSTPisFiltro:
        // The same CST code can exist under several tax regimes, and min() reduces them to one
        // description. An aggregate without "group by" returns a row even when nothing matches, so
        // "having count(*) > 0" is what makes an unknown code return no row at all.
        sql = codigo ? QStringLiteral("select cast(min(cstpiscofins_descricao) as varchar(254)) "
                                      "from cstpiscofins where cstpiscofinscod = :0 having "
                                      "count(*) > 0")
                     : QStringLiteral("select distinct cstpiscofinscod as Codigo, "
                                      "cast(cstpiscofins_descricao as varchar(254)) as Descricao "
                                      "from cstpiscofins where cstpiscofins_descricao like :0 "
                                      "order by 2");
        break;
    case lkAdmCSTPisAplicar:
        // The codes of the company's tax regime that a product may take (not entry-only).
        sql = QStringLiteral("select ") +
              (codigo ? QStringLiteral("cast(cstpiscofins_descricao as varchar(254)) ")
                      : QStringLiteral("cstpiscofinscod as Codigo, cast(cstpiscofins_descricao as "
                                       "varchar(254)) as Descricao ")) +
              QStringLiteral("from cstpiscofins join regtrib on regtribcod = "
                             "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod "
                             "where empparcod = ") +
              empresa + QStringLiteral(" and coalesce(cstpiscofins_nat, '') <> 'E' ") +
              (codigo ? QStringLiteral("and cstpiscofinscod = :0")
                      : QStringLiteral("and cstpiscofins_descricao like :0 order by 2"));
        break;
    case lkAdmCSTIPI:
        sql = codigo ? QStringLiteral("select cst_ipides from cst_ipi where cst_ipicod = :0")
                     : QStringLiteral("select cst_ipicod as Codigo, cst_ipides as Descrição from "
                                      "cst_ipi where cst_ipides like :0 order by cst_ipides");
        break;
    default:
        break;
    }
}

// Each time the form is shown it goes back to the filter page, whatever page was open before. The
// values typed on the pages are not touched here.
void TFormAdmProduto::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabFiltro);
}

// An export button is enabled only while its own query is open and has rows. The open and close
// events of both queries call this, and so does tbSelecionarClick, since one query can be open
// while the other is not.
void TFormAdmProduto::AtualizaBotoes()
{
    tbExportar->SetEnabled(QueryPro->Active() && !QueryPro->IsEmpty());
    tbExportarProEntrada->SetEnabled(QProRell->Active() && !QProRell->IsEmpty());
}

void TFormAdmProduto::CbStatusVendaChange(QObject *)
{
    const bool dias = CbStatusVenda->ItemIndex() == 2;
    // Leaving the days option also clears the number, so an old value does not come back when the
    // option is chosen again.
    if (!dias)
        EditDiasStatusVenda->SetText(QString());
    EditDiasStatusVenda->SetEnabled(dias);
    // The box is enabled first because a disabled control cannot take the focus, and CanFocus
    // covers the case where it still cannot.
    if (dias && EditDiasStatusVenda->CanFocus())
        EditDiasStatusVenda->SetFocus();
}

// ---- selection

QString TFormAdmProduto::MontaCondicoes(QHash<QString, Variant> &params) const
{
    // Returns the tail of a select: conditions that each start with " and ", then the order and
    // the limit, made to follow "where 1=1". Their values go into `params` by name. Both lists
    // receive the same text, so a condition may use only columns that come from the joins they
    // share. A bad number raises, and the caller drops what was collected so far.
    QString c;
    auto inteiro = [&](const TEdit *edit, const char *rotulo, const char *parametro,
                       const QString &condicao) {
        // An empty box adds no condition, but a typed 0 is a real value and filters for 0. The
        // caption is used only in the error message.
        const std::optional<double> n = LeNumeroAdm(edit->Text(), QString::fromUtf8(rotulo), true);
        if (!n)
            return;
        // The value and its condition are added together, so each placeholder in the text has its
        // entry in `params`.
        params.insert(QString::fromLatin1(parametro), Variant(int(*n)));
        c += condicao;
    };
    // For codes compared as text: they are trimmed but not parsed, so "01" keeps its leading zero.
    auto texto = [&](const TEdit *edit, const char *parametro, const QString &condicao) {
        const QString t = edit->Text().trimmed();
        if (t.isEmpty())
            return;
        params.insert(QString::fromLatin1(parametro), Variant(t));
        c += condicao;
    };
    auto possui = [&](const TComboBox *combo, const char *coluna) {
        const QString col = QString::fromLatin1(coluna);
        if (combo->ItemIndex() == 1)
            c += QStringLiteral(" and (") + col + QStringLiteral(" is not null)");
        else if (combo->ItemIndex() == 2)
            c += QStringLiteral(" and (") + col + QStringLiteral(" is null)");
    };
    auto disponivel = [&](const TComboBox *combo, const char *coluna) {
        const QString v = SimNaoAdm(combo);
        // The value is 'S' or 'N' from SimNaoAdm, not typed text, so it can stand in the SQL as a
        // literal instead of a parameter.
        if (!v.isEmpty())
            c += QStringLiteral(" and ") + QString::fromLatin1(coluna) + QStringLiteral(" = '") +
                 v + QStringLiteral("'");
    };

    // The shared joins bring in only supplier rows with fpetipo 'P'. The filter therefore finds
    // products whose principal supplier is this one, not those that have it as an alternative.
    inteiro(EditFForCod, "Fornecedor", "f_forn", QStringLiteral(" and fpeforparcod = :f_forn"));
    possui(cbNCM, "proncm");
    // A where clause sees the stored column, not the alias of the select list. NCM and CEST are
    // compared here without the points that SituacaoAdm adds for display.
    texto(EditFNCMCod, "f_ncm", QStringLiteral(" and proncm = :f_ncm"));
    possui(cbPossuiCEST, "procest");
    texto(EditFCestCod, "f_cest", QStringLiteral(" and procest = :f_cest"));
    inteiro(EditFDepCod, "Departamento", "f_dep", QStringLiteral(" and prodeppcod = :f_dep"));
    inteiro(EditFSecpCod, "Seção", "f_secp", QStringLiteral(" and prosecpcod = :f_secp"));
    inteiro(EditFCatCod, "Categoria", "f_cat", QStringLiteral(" and procatcod = :f_cat"));
    inteiro(EditFScatCod, "SubCategoria", "f_scat", QStringLiteral(" and proscatcod = :f_scat"));
    inteiro(EditFCECod, "Cat. Comissão", "f_ce", QStringLiteral(" and estcecod = :f_ce"));
    inteiro(EditFApCod, "Aplicação", "f_app", QStringLiteral(" and estappcod = :f_app"));
    // The tax group may come from the product's own rule or from the rule of its NCM, so the one
    // parameter is compared with both columns.
    inteiro(EditFGTCod, "Grupo Trib.", "f_gt",
            QStringLiteral(" and (tribprogtcod = :f_gt or tribgtcod = :f_gt)"));
    texto(EditFCSTPISCod, "f_cstpis", QStringLiteral(" and estcstpiscofinscod = :f_cstpis"));
    texto(EditIPICod, "f_cstipi", QStringLiteral(" and estcstipicod = :f_cstipi"));
    inteiro(EditFFamCod, "Família", "f_fam", QStringLiteral(" and profamcod = :f_fam"));
    inteiro(EditMarcaCod, "Marca", "f_marca", QStringLiteral(" and promarcascod = :f_marca"));
    texto(EditFEndereco, "f_endres", QStringLiteral(" and estendresumido = :f_endres"));
    inteiro(EditFRua, "Rua", "f_endrua", QStringLiteral(" and estendrua = :f_endrua"));
    inteiro(EditFDep, "Depósito", "f_enddep", QStringLiteral(" and estenddeposito = :f_enddep"));
    inteiro(EditFNivel, "Nível", "f_endniv", QStringLiteral(" and estendnivel = :f_endniv"));
    inteiro(EditFPredio, "Prédio", "f_endpred", QStringLiteral(" and estendpredio = :f_endpred"));
    inteiro(EditFApto, "Apto", "f_endapto", QStringLiteral(" and estendapto = :f_endapto"));
    disponivel(cbDispVen1, "estdispven");
    disponivel(cbDispFV1, "estdispfv");
    disponivel(cbb2b, "estdispb2b");

    // The mark is added only at the end, so "arroz" becomes "ARROZ%" and finds texts that begin
    // with it. To search in the middle the user can type the wildcard too: "%DOCE" is sent as
    // "%DOCE%".
    const QString trecho = EditFBusca->Text().trimmed();
    if (!trecho.isEmpty()) {
        static const char *const camposBusca[] = {"prodes", "uvedes", "proncm", "estnatreceita",
                                                  "proref"};
        // qBound turns a combo without a selection (-1) into the first column and keeps the index
        // inside the array.
        const int i = qBound(0, CBFCampo->ItemIndex(), 4);
        c += QStringLiteral(" and ") + QString::fromLatin1(camposBusca[i]) +
             QStringLiteral(" like :f_trecho");
        params.insert(QStringLiteral("f_trecho"), Variant(trecho.toUpper() + QLatin1Char('%')));
    }
    if (cbForadeLinha->ItemIndex() == 0)
        c += QStringLiteral(" and estforalinha = 'N'");
    else if (cbForadeLinha->ItemIndex() == 1)
        c += QStringLiteral(" and estforalinha = 'S'");
    if (CbStatusVenda->ItemIndex() == 1) {
        c += QStringLiteral(" and estdtultentr is null");
    } else if (CbStatusVenda->ItemIndex() == 2) {
        const std::optional<double> dias =
            LeNumeroAdm(EditDiasStatusVenda->Text(), QStringLiteral("Dias"), true);
        // Unlike the other number boxes, this one may not stay empty: the chosen option makes no
        // sense without the days, so the selection stops with a message.
        if (!dias)
            throw Exception(QStringLiteral("Informe a quantidade de dias."));
        params.insert(QStringLiteral("f_dias"), Variant(int(*dias)));
        c += QStringLiteral(" and CURRENT_DATE - estdtultentr >= :f_dias");
    }
    static const char *const ordens[] = {"prodes", "procod", "proref", "proncm"};
    c += QStringLiteral(" order by ") +
         QString::fromLatin1(ordens[qBound(0, cbOrdem->ItemIndex(), 3)]);
    // The limit comes after "order by", so it cuts the sorted list. Text, negative numbers and
    // values too large for an int are refused. Each of the two queries applies it by itself, so
    // with 1000 the receipt list holds its own first 1000 rows, which need not be the ones in the
    // grid.
    const QString limite = EditNumRegistros->Text().trimmed();
    if (!limite.isEmpty()) {
        bool ok = false;
        const int n = limite.toInt(&ok);
        if (!ok || n < 0)
            throw Exception(QStringLiteral("Informe um número inteiro de registros."));
        params.insert(QStringLiteral("f_limite"), Variant(n));
        c += QStringLiteral(" limit :f_limite");
    }
    return c;
}

namespace {

// The company with its tax regime and state, read once (materialized: a relation fewer for the
// planner to order, which keeps planning short).
const char *const EmpresaAdm =
    "with e as materialized (select empparcod, empregtribcod, m.munufsigla as uf from emp join "
    "par on parcod = empparcod join mun m on m.muncod = parmuncod where empparcod = :f_emp) ";

// The joins both lists share, up to the department (the company as :f_emp).
const char *const JuncoesAdm =
    " from pro"
    " join est on procod = estprocod and estempparcod = :f_emp"
    " join e on e.empparcod = estempparcod"
    " join app on estappcod = appcod"
    " join marcas on promarcascod = marcascod"
    " join uve on procod = uveprocod and uvetipo = 'P'"
    " join fpe on estprocod = fpeprocod and estempparcod = fpeempparcod and fpetipo = 'P'"
    " join par forpar on fpeforparcod = forpar.parcod"
    " join mun formun on formun.muncod = forpar.parmuncod"
    " join cstpiscofins on cstpiscofins_regtribcod = e.empregtribcod and cstpiscofinscod = "
    "estcstpiscofinscod"
    " join depp on deppcod = prodeppcod";

// The tax rule of an operation inside the company's state, by product first, then by NCM, and
// its tax group.
const char *const JuncoesTributacaoAdm =
    " left join lateral (select coalesce(tp.tribproufdest, tr.tribufdest) as uf, "
    "tp.tribprogtcod, tr.tribgtcod, gt.gtcod, gt.gtdes, gt.gtcst, gt.gtaliqicms, "
    "gt.gtpercrbcicms, gt.gtaliqiva, gt.gtfcpaliqicms, gt.gtfcpaliqicmsst from (select 1) u"
    " left join trib tr on tr.tribregtribcod = e.empregtribcod and tr.tribncm = proncm and "
    "tr.tribufdest = e.uf and tr.tribuforig = e.uf"
    " left join tribpro tp on tp.tribproprocod = procod and tp.tribproregtribcod = "
    "e.empregtribcod and tp.tribproufdest = e.uf and tp.tribprouforig = e.uf"
    " left join gt on gt.gtcod = coalesce(tp.tribprogtcod, tr.tribgtcod)) t on true";

// The columns both lists show alike.
const char *const SituacaoAdm =
    ", cast(case when estdispven = 'S' then 'Ativo' else 'Inativo' end as varchar(7)) as situacao"
    ", cast(case when estaprovcredicms = 'N' then 'N' else 'S' end as varchar(1)) as cred_icms"
    ", cast(coalesce(nullif(trim(estgenero), ''), substr(proncm, 1, 2)) as varchar(2)) as genero"
    ", cast(substr(proncm, 1, 4) || '.' || substr(proncm, 5, 2) || '.' || substr(proncm, 7, 2) "
    "as varchar(20)) as proncm"
    ", cast(substr(procest, 1, 2) || '.' || substr(procest, 3, 3) || '.' || substr(procest, 6, "
    "2) as varchar(20)) as procest";

} // namespace

// Turns the filter into conditions once and runs both lists with them. On success it moves to the
// products page, even if nothing was found. The receipt list joins the invoice item of the last
// receipt as well, so a product without one appears in the grid but not in that list.
void TFormAdmProduto::tbSelecionarClick(QObject *)
{
    QHash<QString, Variant> params;
    QString condicoes;
    // A refused value ends the method before either query is touched, so the previous list and its
    // ticks remain.
    try {
        condicoes = MontaCondicoes(params);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The company is always needed: the SQL uses it to find the tax regime and state, and to pick
    // the company's stock row. Keys must be in lower case, because the parameters are looked up
    // that way below.
    params.insert(QStringLiteral("f_emp"), Variant(Sessao.CodigoEmpresa));

    // The shared joins are inner joins, so a product without a stock row, brand, department, 'P'
    // unit or principal supplier is not listed. Section, category, subcategory and family are read
    // by subselects instead, so a missing one just leaves its name null. `chk` is selected as a
    // blank, which makes each new selection start unticked.
    const QString sqlPro =
        QString::fromLatin1(EmpresaAdm) +
        QStringLiteral(
            "select cast(' ' as varchar(1)) as chk, procod, proref, prodes, uvedes, uveun, "
            "uvecodbar, uvedivunit, uvepesobruto, uvepesoliq") +
        QString::fromLatin1(SituacaoAdm) +
        QStringLiteral(
            ", cast(t.uf as varchar(2)) as uf, gtcod, gtdes as "
            "figtributaria, gtcst as csticms, gtaliqicms as aliqicms, gtpercrbcicms as "
            "reducaoicms, gtaliqiva as mva, estcstpiscofinscod, cstpiscofins_aliq_pis as pis, "
            "cstpiscofins_aliq_cofins as cofins, estnatreceita as natreceita, estcstipicod, "
            "coalesce(estaliqipi, 0.0) as estaliqipi, marcascod, marcasdes, deppcod, deppdes, "
            "prosecpcod as secpcod, (select secpdes from secp where secpcod = prosecpcod) as "
            "secpdes, procatcod as catcod, (select catdes from cat where catcod = procatcod) as "
            "catdes, proscatcod as scatcod, (select scatdes from scat where scatcod = proscatcod) "
            "as scatdes, forpar.parcod as parcod, coalesce(forpar.parfan, forpar.pardes) as "
            "parfan, formun.munufsigla as fornuf, fpeoutrasdespforntipovalor, fpeoutrasdespforn, "
            "(select famdes from fam where famcod = profamcod) as famdes, estendresumido, "
            "estenddeposito, estendrua, estendpredio, estendnivel, estendapto, gtfcpaliqicms, "
            "gtfcpaliqicmsst") +
        QString::fromLatin1(JuncoesAdm) + QString::fromLatin1(JuncoesTributacaoAdm) +
        QStringLiteral(" where 1=1") + condicoes;
    // The last receipt's invoice item of the company (its supplier, number and series).
    const QString sqlRell =
        QString::fromLatin1(EmpresaAdm) +
        QStringLiteral(
            "select procod as codpro, proref, fpecodproforn as fpeforn, prodes as prodescricao, "
            "uvedes as embalagem, uveun as und, uvecodbar as codbarras, uvedivunit as divisor, "
            "uvepesobruto as pesobruto, uvepesoliq as pesoliq") +
        QString::fromLatin1(SituacaoAdm) +
        QStringLiteral(
            ", nficstcod as csticms, estperccredicmsultentr, estvlcredicmsultentr, "
            "nfifcpaliqicms as fcp_icms, nfipercredbcicms as reducaoicms, nfialiqiva as mva, "
            "nfialiqicmsst as aliqicmsst, nfifcpaliqicmsst as fcp_icmsst, nfipercredbcicmsst as "
            "reducaoicmsst, nficstpiscofinscod, nfialiqpis as pis, nfialiqcofins as cofins, "
            "estnatreceita as natreceita, nficstipicod, marcascod as marcacod, "
            "forpar.parcod as forncod, coalesce(forpar.parfan, forpar.pardes) as fornfantasia, "
            "formun.munufsigla as fornuf, coalesce(nfialiqipi, 0.0) as aliqipi, marcasdes as "
            "marcadescricao") +
        QString::fromLatin1(JuncoesAdm) +
        QStringLiteral(" join nf on estnfultentr = nfnum and estserieultentr = nfserie and "
                       "estforparcodultentr = nfparcod and nfempparcod = estempparcod"
                       " join nfi on nfinfcod = nfcod and nfiprocod = procod") +
        QString::fromLatin1(JuncoesTributacaoAdm) + QStringLiteral(" where 1=1") + condicoes;

    // Keeps the grid from following the closing and reopening of the data set. Both the error path
    // and the normal path below have to enable the controls again.
    QueryPro->DisableControls();
    QProRell->DisableControls();
    try {
        for (const auto &[query, sql] :
             {std::pair{QueryPro, sqlPro}, std::pair{QProRell, sqlRell}}) {
            // The query is closed before its text is replaced, and its parameters are read after
            // that, since they come from the new SQL.
            query->Close();
            query->SQL().SetText(sql);
            // Parameters are filled by name, so one that appears more than once, such as :f_emp,
            // gets its value at each place. A name missing from the hash would receive an empty
            // Variant without any error, so a new placeholder needs its insert.
            for (int i = 0; i < query->Params().Count(); ++i) {
                TParam &p = query->Params()[i];
                p.SetValue(params.value(p.Name().toLower()));
            }
            query->Open();
        }
    } catch (const Exception &e) {
        // If the second query fails, the first may already hold the new list, so the buttons are
        // set from what is really open. The controls come back before the message is shown, and
        // the page does not change.
        QueryPro->EnableControls();
        QProRell->EnableControls();
        AtualizaBotoes();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    QueryPro->EnableControls();
    QProRell->EnableControls();
    AtualizaBotoes();
    PageControl1->SetActivePage(TabProdutos);
}

// Gives the text last set on QueryPro. It still contains placeholders such as :f_emp; their values
// are not part of it.
QString TFormAdmProduto::SQLSelecao() const
{
    return QueryPro->SQL().Text();
}

// ---- grid gestures

void TFormAdmProduto::InverteMarca()
{
    // Without an open list that has rows there is no current row to tick.
    if (!QueryPro->Active() || QueryPro->IsEmpty())
        return;
    TField &chk = QueryPro->FieldByName(QStringLiteral("chk"));
    // "X" is the only ticked value. The unticked one is a single blank, the same that the select
    // delivers, and bbAplicarClick filters on 'X'.
    const QString marca =
        chk.AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    // Edit is skipped if the row is already being edited. Post then closes the edit, so the tick
    // is part of the row when the apply step filters on it.
    if (QueryPro->State() != dsEdit)
        QueryPro->Edit();
    chk.SetAsString(marca);
    QueryPro->Post();
}

// Writes the same mark on each row of the list, which must be open. With the controls disabled the
// grid does not repaint for each row. The cursor ends on the first row, not where the user had it.
void TFormAdmProduto::MarcaTodos(const QString &marca)
{
    MostraAguarde(2); // "Processando Dados"
    QueryPro->DisableControls();
    try {
        // One reference is enough for the whole walk, because a field always gives the value of
        // the current row.
        TField &chk = QueryPro->FieldByName(QStringLiteral("chk"));
        for (QueryPro->First(); !QueryPro->Eof(); QueryPro->Next()) {
            QueryPro->Edit();
            chk.SetAsString(marca);
            QueryPro->Post();
        }
        QueryPro->First();
    } catch (...) {
        // Whatever is raised, the grid and the wait window are put back before the error goes on
        // to the caller. Without this the grid would stay frozen.
        QueryPro->EnableControls();
        FechaAguarde();
        throw;
    }
    QueryPro->EnableControls();
    FechaAguarde();
}

void TFormAdmProduto::DBGrid1DblClick(QObject *)
{
    InverteMarca();
}

void TFormAdmProduto::DBGrid1KeyPress(QObject *, QChar &key)
{
    if (key != QLatin1Char(' '))
        return;
    // Clearing the key keeps the grid from handling the space after it has been used for the tick.
    key = QChar();
    InverteMarca();
}

void TFormAdmProduto::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    // A click on any other title starts a search by that column. Only the tick column's title
    // marks the whole list.
    if (coluna->FieldName().compare(QStringLiteral("chk"), Qt::CaseInsensitive) != 0) {
        LocalizaPorColuna(coluna);
        return;
    }
    if (!QueryPro->Active() || QueryPro->IsEmpty())
        return;
    // The title itself remembers the last action: "X" means that the next click unticks all. Rows
    // ticked one by one do not change it, so with a blank title the click ticks all rows, even if
    // they were already ticked by hand.
    const QString marca =
        coluna->Title().Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    coluna->Title().SetCaption(marca);
    MarcaTodos(marca);
}

// ---- apply

void TFormAdmProduto::AdicionaAtribuicao(QList<TAtribuicao> &lista, const QString &coluna,
                                         const QString &valor, TTipoCampoAdm tipo)
{
    // An empty value adds nothing to the list, so the column does not appear in the update and
    // keeps its content in the database.
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        return;
    // A decimal column is parsed as a number even if the caller passes it as text. The kind then
    // only decides about zero: "0" for estaliqipi, passed as Numerico, is dropped, while "0" for
    // fpeoutrasdespforn, passed as Texto, is written.
    const bool decimal = ColunaDecimalAdm(coluna);
    // Text is stored as typed, without surrounding blanks, so codes keep their leading zeros.
    if (tipo == TTipoCampoAdm::Texto && !decimal) {
        lista.append({coluna, Variant(texto)});
        return;
    }
    const std::optional<double> n = LeNumeroAdm(texto, RotuloColunaAdm(coluna), !decimal);
    // A number is written only above 0; a decimal typed as text (the supplier's other
    // expenses) is written as it is.
    if (!n || (tipo == TTipoCampoAdm::Numerico && *n <= 0))
        return;
    lista.append({coluna, decimal ? Variant(*n) : Variant(int(*n))});
}

// This method and its two siblings differ only in the list they fill, and so in the table that
// AplicaProdutos will update: pro, est or fpe. They write nothing to the database, but may raise
// on a bad number.
void TFormAdmProduto::AplicarCampoPro(const QString &coluna, const QString &valor,
                                      TTipoCampoAdm tipo)
{
    AdicionaAtribuicao(pro_, coluna, valor, tipo);
}

void TFormAdmProduto::AplicarCampoEst(const QString &coluna, const QString &valor,
                                      TTipoCampoAdm tipo)
{
    AdicionaAtribuicao(est_, coluna, valor, tipo);
}

void TFormAdmProduto::AplicarCampoFpe(const QString &coluna, const QString &valor,
                                      TTipoCampoAdm tipo)
{
    AdicionaAtribuicao(fpe_, coluna, valor, tipo);
}

namespace {

// "update <tabela> set a = :0, b = :1 … where <chave>" with the values first, then `extras`
// (the products, the company) numbered after them.
void ExecutaAtribuicoesAdm(const QString &tabela, const QList<std::pair<QString, Variant>> &sets,
                           const QString &chave, const QList<Variant> &extras)
{
    // Without assignments the statement would have an empty "set", which is not valid SQL, so the
    // table is simply left alone.
    if (sets.isEmpty())
        return;
    QStringList partes;
    QList<Variant> valores;
    // The size before the append is the next parameter number, so the first column gets :0 and the
    // second :1. Column names go straight into the SQL and must come from constants in the code,
    // not from typed text.
    for (const auto &[coluna, valor] : sets) {
        partes << coluna + QStringLiteral(" = :") + QString::number(valores.size());
        valores << valor;
    }
    QString where = chave;
    // The keys are written with :k0, :k1 because the number of values before them varies. With two
    // assignments :k0 becomes :2 and :k1 becomes :3. Keep to ten extras at most, since :k1 would
    // also match the start of :k10.
    for (int i = 0; i < extras.size(); ++i)
        where.replace(QStringLiteral(":k") + QString::number(i),
                      QStringLiteral(":") + QString::number(valores.size() + i));
    valores << extras;
    ExecutaSQL(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                   partes.join(QStringLiteral(", ")) + QStringLiteral(" where ") + where,
               Variant(valores));
}

} // namespace

// Writes the pending values to one group of products. It relies on bbAplicarClick having filled
// pro_, est_ and fpe_ and opened the transaction, and runs once for each group with the same
// assignments.
void TFormAdmProduto::AplicaProdutos(const QList<int> &produtos)
{
    const Variant lista(ArrayProdutosAdm(produtos));
    const Variant empresa(Sessao.CodigoEmpresa);

    // The supplier: "Principal" first makes every supplier of the product alternative; the
    // supplier's row takes the kind, or is made with multiplier 1.
    const QString fornecedor = EditAForCod->Text().trimmed();
    // An empty supplier leaves the suppliers of the products and their kinds unchanged.
    if (!fornecedor.isEmpty()) {
        const bool principal = cbFornTipo->ItemIndex() == 1;
        const Variant tipo(principal ? QStringLiteral("P") : QStringLiteral("A"));
        // Dereferencing is allowed because the text is not empty here, and a bad number was
        // already refused in bbAplicarClick before the transaction began.
        const Variant codigo(int(*LeNumeroAdm(fornecedor, QStringLiteral("Fornecedor"), true)));
        // This must run before the insert below, or it would also turn the new principal supplier
        // into an alternative one. Having one 'P' for each product and company matters to the
        // lists, whose joins would otherwise return the product once for each principal supplier.
        if (principal)
            ExecutaSQL(QStringLiteral("update fpe set fpetipo = 'A' where fpeprocod = "
                                      "any(cast(:0 as integer[])) and fpeempparcod = :1"),
                       Variant(QList<Variant>{lista, empresa}));
        // One statement covers both cases. For products {10,25} and supplier 7, a product that has
        // no row for the supplier gets one with fpemult 1, and a product that has it only changes
        // fpetipo and keeps its fpemult.
        ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, "
                                  "fpetipo, fpemult) select :0, p, :1, :2, 1 from "
                                  "unnest(cast(:3 as integer[])) p on conflict (fpeempparcod, "
                                  "fpeforparcod, fpeprocod) do update set fpetipo = "
                                  "excluded.fpetipo"),
                   Variant(QList<Variant>{empresa, codigo, tipo, lista}));
    }
    auto pares = [](const QList<TAtribuicao> &l) {
        QList<std::pair<QString, Variant>> r;
        for (const TAtribuicao &a : l)
            r.append({a.coluna, a.valor});
        return r;
    };
    // The key of pro has no company, so these changes to the product's master data hold for every
    // company. The updates of est and fpe below are limited to the session's company.
    ExecutaAtribuicoesAdm(QStringLiteral("pro"), pares(pro_),
                          QStringLiteral("procod = any(cast(:k0 as integer[]))"), {lista});
    ExecutaAtribuicoesAdm(QStringLiteral("est"), pares(est_),
                          QStringLiteral("estprocod = any(cast(:k0 as integer[])) and "
                                         "estempparcod = :k1"),
                          {lista, empresa});
    // The key names no supplier, so the other expenses go to each supplier row of these products
    // in the company. It runs after the insert above, so a supplier row just created receives them
    // too.
    ExecutaAtribuicoesAdm(QStringLiteral("fpe"), pares(fpe_),
                          QStringLiteral("fpeprocod = any(cast(:k0 as integer[])) and "
                                         "fpeempparcod = :k1"),
                          {lista, empresa});
}

// Works in fixed steps: collect the ticked products, read and check the values, ask for
// confirmation, then write. Until the transaction starts nothing has changed in the database, so
// each early return leaves it as it was.
void TFormAdmProduto::bbAplicarClick(QObject *)
{
    // The ticked products, in grid order.
    QList<int> produtos;
    if (QueryPro->Active()) {
        // The filter and the walk move the cursor through the data set. With the controls disabled
        // the user sees neither, and the bookmark brings back the row that was current.
        QueryPro->DisableControls();
        const TBookmark marca = QueryPro->GetBookmark();
        QueryPro->SetFilter(QStringLiteral("chk= 'X'"));
        QueryPro->SetFiltered(true);
        for (QueryPro->First(); !QueryPro->Eof(); QueryPro->Next())
            produtos << QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
        // The filter goes off before the bookmark is used, because the row the user was on may be
        // unticked and so be hidden by the filter.
        QueryPro->SetFiltered(false);
        QueryPro->SetFilter(QString());
        if (QueryPro->BookmarkValid(marca))
            QueryPro->GotoBookmark(marca);
        QueryPro->EnableControls();
    }
    if (produtos.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe os Produtos para alteração."), MENS_INFORMACAO);
        PageControl1->SetActivePage(TabProdutos);
        return;
    }

    // Every value is read (and a bad number refused) before anything is asked or written.
    pro_.clear();
    est_.clear();
    fpe_.clear();
    // The three lists are members and would carry values over from an earlier run, which is why
    // they are emptied just before this point.
    try {
        // The supplier goes into none of the lists, so its number is checked here and the result
        // thrown away. AplicaProdutos reads the same text again when it writes.
        if (!EditAForCod->Text().trimmed().isEmpty())
            LeNumeroAdm(EditAForCod->Text(), QStringLiteral("Fornecedor"), true);
        // Numerico drops zero and negative numbers, so a code cannot be set to 0 from this page.
        // Texto passes on whatever is not empty.
        const auto N = TTipoCampoAdm::Numerico;
        const auto T = TTipoCampoAdm::Texto;
        AplicarCampoPro(QStringLiteral("prodeppcod"), EditADepCod->Text(), N);
        AplicarCampoPro(QStringLiteral("prosecpcod"), EditASecpCod->Text(), N);
        AplicarCampoPro(QStringLiteral("procatcod"), EditACatCod->Text(), N);
        AplicarCampoPro(QStringLiteral("proscatcod"), EditAScatCod->Text(), N);
        AplicarCampoPro(QStringLiteral("proncm"), EditANCMCod->Text(), T);
        // The null is appended directly, because AdicionaAtribuicao treats an empty text as no
        // change and so could not clear the column.
        if (cbACESTExtCod->Checked())
            pro_.append({QStringLiteral("procest"), Variant::Null()});
        else
            AplicarCampoPro(QStringLiteral("procest"), EditACestCod->Text(), T);
        AplicarCampoPro(QStringLiteral("profamcod"), EditAFamCod->Text(), N);
        AplicarCampoPro(QStringLiteral("promarcascod"), EditAMarcaCod->Text(), N);

        AplicarCampoEst(QStringLiteral("estcecod"), EditACeCod->Text(), N);
        AplicarCampoEst(QStringLiteral("estappcod"), EditAAppCod->Text(), N);
        AplicarCampoEst(QStringLiteral("estendresumido"), DBEditEndereco->Text(), T);
        AplicarCampoEst(QStringLiteral("estenddeposito"), DBEditDep->Text(), N);
        AplicarCampoEst(QStringLiteral("estendrua"), DBEditRua->Text(), N);
        AplicarCampoEst(QStringLiteral("estendpredio"), DBEditPredio->Text(), N);
        AplicarCampoEst(QStringLiteral("estendnivel"), DBEditNivel->Text(), N);
        AplicarCampoEst(QStringLiteral("estendapto"), DBEditApto->Text(), N);

        // The kind of the supplier's other expenses goes only with a value.
        if (!EditDespForn->Text().trimmed().isEmpty()) {
            AplicarCampoFpe(
                QStringLiteral("fpeoutrasdespforntipovalor"),
                cbDespFornTipo->ItemIndex() == 1 ? QStringLiteral("V") : QStringLiteral("P"), T);
            AplicarCampoFpe(QStringLiteral("fpeoutrasdespforn"), EditDespForn->Text(), T);
        }

        AplicarCampoEst(QStringLiteral("estcstpiscofinscod"), EditACSTPisCofinsCod->Text(), T);
        AplicarCampoEst(QStringLiteral("estdispven"), SimNaoAdm(cbDispVen2), T);
        AplicarCampoEst(QStringLiteral("estdispfv"), SimNaoAdm(cbDispFV2), T);
        // The column tells whether the product is out of line, so "Ativos" writes 'N' and "Fora de
        // Linha" writes 'S'. The first item gives an empty text, which is not written.
        AplicarCampoEst(QStringLiteral("estforalinha"),
                        cbAForadeLinha->ItemIndex() == 1   ? QStringLiteral("N")
                        : cbAForadeLinha->ItemIndex() == 2 ? QStringLiteral("S")
                                                           : QString(),
                        T);
        AplicarCampoEst(QStringLiteral("estdispb2b"), SimNaoAdm(cbAb2b), T);
        // The IPI CST is a code of letters and digits ("00" stays "00").
        AplicarCampoEst(QStringLiteral("estcstipicod"), EditAIPICod->Text(), T);
        AplicarCampoEst(QStringLiteral("estaliqipi"), EditAAliqIPI->Text(), N);
        // Grey returns an empty text, which AdicionaAtribuicao drops, so the stored flag stays as
        // it is.
        auto credito = [](const TCheckBox *c) {
            return c->State() == cbChecked     ? QStringLiteral("S")
                   : c->State() == cbUnchecked ? QStringLiteral("N")
                                               : QString();
        };
        AplicarCampoEst(QStringLiteral("estaprovcredipi"), credito(ChAproveitaIPI), T);
        AplicarCampoEst(QStringLiteral("estaprovcredicms"), credito(ChAproveitaICMS), T);
    } catch (const Exception &e) {
        // The lists may be half filled at this point. That does no harm, since they are read only
        // further down and are cleared at the start of the next run.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }

    // Shared by the three ways out from here on: refused, failed and finished. It balances the
    // DisableControls just below and sets both credit boxes back to grey, so they do not act again
    // by accident. The other edits keep their values for another run.
    auto limpeza = [this] {
        Prgss->SetVisible(false);
        QueryPro->EnableControls();
        ChAproveitaIPI->SetState(cbGrayed);
        ChAproveitaICMS->SetState(cbGrayed);
    };
    QueryPro->DisableControls();
    if (MostraMensagem(QStringLiteral("Deseja realmente aplicar as alterações?"),
                       MENS_CONFIRMACAO) == mrNo) {
        limpeza();
        return;
    }
    Prgss->SetMin(0);
    Prgss->SetMax(int(produtos.size()));
    Prgss->SetPosition(0);
    Prgss->SetVisible(true);
    try {
        // One transaction spans all the groups. Confirmar is reached only after the last one, so
        // an error in a later group skips it and the earlier groups are not confirmed alone.
        TEscopoTransacao transacao(this);
        // With 600 products the groups start at 0, 250 and 500, and mid() cuts the last one to the
        // 100 that remain. The bar goes to 250, 500 and 600; qMin keeps it from passing its
        // maximum.
        for (int i = 0; i < produtos.size(); i += ProdutosPorGrupoAdm) {
            AplicaProdutos(produtos.mid(i, ProdutosPorGrupoAdm));
            Prgss->SetPosition(int(qMin<qsizetype>(i + ProdutosPorGrupoAdm, produtos.size())));
        }
        transacao.Confirmar();
    } catch (const Exception &e) {
        limpeza();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    limpeza();
    // The number is the count of ticked products, not of rows changed by the updates. The list is
    // not read again, so the grid shows the old values until the next selection.
    MostraMensagem(QStringLiteral("Número de Produtos alterados: ") +
                       QString::number(produtos.size()),
                   MENS_INFORMACAO);
}

// ---- exports

void TFormAdmProduto::tbExportarProEntradaClick(QObject *)
{
    // The same test that enables the button, repeated so that an export never starts from a closed
    // or empty list.
    if (!QProRell->Active() || QProRell->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser exportado!"), MENS_ADVERTENCIA);
        return;
    }
    ExportaParaArquivo(*QProRell,
                       PastaDesktop() + QStringLiteral("/Relação de Produtos com Entrada"));
}

// Hands the open list to the export dialog. There is no test for an empty list here; that rests on
// AtualizaBotoes, which keeps the button disabled without rows.
void TFormAdmProduto::tbExportarClick(QObject *)
{
    // Released when this scope ends, also after an error.
    auto dialogo = std::make_unique<TFormAdmProdutoExporta>(QueryPro);
    // The desktop is only the suggested folder, set before the dialog is shown. ShowModal returns
    // once the dialog is closed, so the form and QueryPro outlive it.
    dialogo->EditLocal->SetText(PastaDesktop());
    dialogo->ShowModal();
}
