/*
 * Collects the filters of the price list report and opens it in the browser. The constructor
 * places the filters above the controls of TFormBaseJasper and attaches a lookup to each code. On
 * printing, tbImprimirClick requires a price book, lets the base do its part and appends the text
 * built by ParametrosRelatorio to ParametrosURL. Combo and radio positions are turned directly
 * into report values, so the order of their items is part of the contract with the report.
 */
#include "products/FormTabPreco.h"

#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

QPointer<TFormTabPreco> FormTabPreco;

const QString TFormTabPreco::NomeRelatorio = QStringLiteral("kq_tabpreco_paisagem");

namespace {

// Available stock above zero: the condition the report adds when products without stock are
// not listed. A fixed text of the program; nothing typed enters it.
const QString FiltroComEstoque =
    QStringLiteral(" and ((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)>0) ");

} // namespace

TFormTabPreco::TFormTabPreco(QWidget *parent) : TFormBaseJasper(parent)
{
    setObjectName(QStringLiteral("FormTabPreco"));
    SetCaption(QStringLiteral("Tabela de Preços"));
    SetKeyPreview(true);
    resize(640, 520);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("TABELA DE PREÇOS"));
    AdicionaBarraTopo(PanelTitulo);

    // The base must have given the client area a QVBoxLayout. With any other layout the cast gives
    // null and the insertions below would fail.
    auto *layout = qobject_cast<QVBoxLayout *>(Cliente()->layout());
    gbFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    gbFiltros->SetName(QStringLiteral("gbFiltros"));
    auto *grade = new QGridLayout(gbFiltros);
    int linha = 0;
    // Builds one filter row: label, code, list button and description. The three control pointers
    // are taken by reference because the lambda assigns the form's members, and linha advances on
    // each call, so the order of the calls is the order on screen.
    auto linhaCodigo = [&](TEdit *&codigo, const char *nomeCodigo, TBitBtn *&botao,
                           const char *nomeBotao, TEdit *&descricao, const char *nomeDescricao,
                           const char *rotulo) {
        CriaRotuloGrade(grade, linha, QStringLiteral("Label") + QString::fromLatin1(nomeCodigo),
                        QString::fromUtf8(rotulo));
        codigo = new TEdit(gbFiltros);
        codigo->SetName(QString::fromLatin1(nomeCodigo));
        botao =
            CriaBotaoLista(gbFiltros, QString::fromLatin1(nomeBotao), QStringLiteral("Listagem"));
        descricao = CriaEditDescricao(gbFiltros, QString::fromLatin1(nomeDescricao));
        PoeLinhaCodigo(grade, linha, codigo, botao, nullptr, descricao);
        ++linha;
    };
    linhaCodigo(EditLP, "EditLP", bbLP, "bbLP", EditLPDes, "EditLPDes", "Livro");
    linhaCodigo(EditForn, "EditForn", bbForn, "bbForn", EditForDes, "EditForDes", "Fornecedor");
    linhaCodigo(EditDeppCod, "EditDeppCod", bbDepP, "bbDepP", EditDeppDes, "EditDeppDes",
                "Departamento");
    linhaCodigo(EditSecpCod, "EditSecpCod", bbSecp, "bbSecp", EditSecpDes, "EditSecpDes", "Seção");
    linhaCodigo(EditCatCod, "EditCatCod", bbCat, "bbCat", EditCatDes, "EditCatDes", "Categoria");
    linhaCodigo(EditSCatCod, "EditSCatCod", bbSCat, "bbSCat", EditSCatDes, "EditSCatDes",
                "Sub-Categoria");
    grade->setColumnStretch(1, 1);

    RgCanal = new TRadioGroup(Cliente());
    RgCanal->SetName(QStringLiteral("RgCanal"));
    RgCanal->SetCaption(QStringLiteral("Canal de Atendimento"));
    RgCanal->SetColumns(3);
    // The order of these items must match canais in ParametrosRelatorio, which is indexed by the
    // selected position.
    RgCanal->Items().AddStrings({QStringLiteral("Telemarketing"), QStringLiteral("Balcão"),
                                 QStringLiteral("Força de Vendas (Palm)")});
    RgCanal->SetItemIndex(0);

    auto *opcoes = new QHBoxLayout;
    checkContribuinte = new TCheckBox(Cliente());
    checkContribuinte->SetName(QStringLiteral("checkContribuinte"));
    checkContribuinte->SetCaption(QStringLiteral("Contribuinte"));
    checkContribuinte->SetChecked(true);
    CheckSemEstoque = new TCheckBox(Cliente());
    CheckSemEstoque->SetName(QStringLiteral("CheckSemEstoque"));
    CheckSemEstoque->SetCaption(QStringLiteral("Listar produtos sem estoque"));
    // Unchecked by default, so the report starts out limited to products with available stock.
    CheckSemEstoque->SetChecked(false);
    opcoes->addWidget(checkContribuinte);
    opcoes->addWidget(CheckSemEstoque);
    opcoes->addStretch(1);

    gbAgrupamento = new TGroupBox(QStringLiteral("Agrupamento"), Cliente());
    gbAgrupamento->SetName(QStringLiteral("gbAgrupamento"));
    auto *agrupamento = new QVBoxLayout(gbAgrupamento);
    cbAgrupamento = new TComboBox(gbAgrupamento);
    cbAgrupamento->SetName(QStringLiteral("cbAgrupamento"));
    cbAgrupamento->SetStyle(csDropDownList);
    // The position is what the report receives, plus one. A new grouping belongs at the end, or
    // the existing numbers would shift.
    cbAgrupamento->Items().AddStrings({QStringLiteral("Sem Agrupamento"),
                                       QStringLiteral("Fornecedor"),
                                       QStringLiteral("Departamento")});
    cbAgrupamento->SetItemIndex(0);
    agrupamento->addWidget(cbAgrupamento);

    // The filters above the base's format and layout.
    layout->insertWidget(0, gbFiltros);
    // The fixed positions 0 to 3 push the base's own controls down and keep the filters in this
    // order.
    layout->insertWidget(1, RgCanal);
    layout->insertLayout(2, opcoes);
    layout->insertWidget(3, gbAgrupamento);

    // The book is one code; the supplier and the classification one or several ("VÁRIOS").
    TCriadorLookup::Create(
        EditLP, {EditLPDes}, bbLP,
        ConsultasLookup(
            QStringLiteral("select lpdes from lp where lpcod=:0 order by lpdes"),
            QStringLiteral("select lpcod,lpdes as Descrição from lp where lpdes like :0 order by "
                           "lpdes")));
    // One row per filter that accepts several codes, so that the five lookups are created by the
    // same loop. PorCodigo finds the description of a typed code and Listagem feeds the list
    // button.
    struct TLookupVarios
    {
        TEdit *Codigo;
        TEdit *Descricao;
        TBitBtn *Botao;
        const char *PorCodigo;
        const char *Listagem;
    };
    for (const TLookupVarios &l : {
             TLookupVarios{EditForn, EditForDes, bbForn,
                           "Select pardes from par join forn on parcod = :0 and parcod = forparcod "
                           "Order By pardes",
                           "Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join "
                           "forn on pardes like :0 and parcod = forparcod Order By pardes"},
             TLookupVarios{EditDeppCod, EditDeppDes, bbDepP,
                           "Select deppdes from depp where deppcod = :0",
                           "Select deppcod,deppdes as Descrição from depp where deppdes like :0 "
                           "Order By deppdes"},
             TLookupVarios{EditSecpCod, EditSecpDes, bbSecp,
                           "select secpdes from secp where secpcod = :0",
                           "select secpcod, secpdes as descricao,deppdes as Departamento from "
                           "secp  join depp on deppcod = secpdeppcod where (secpdes like :0) "
                           "order by secpdes"},
             TLookupVarios{EditCatCod, EditCatDes, bbCat,
                           "select catdes from cat where catcod = :0",
                           "select  catcod, catdes ,secpdes as secao from cat join secp on "
                           "catsecpcod = secpcod where (catdes like :0) order by catdes"},
             TLookupVarios{EditSCatCod, EditSCatDes, bbSCat,
                           "select scatdes from scat where scatcod=:0",
                           "select scatcod,scatdes,catdes as Categoria from scat join cat on "
                           "catcod = scatcatcod where scatdes like :0 order by scatdes"},
         }) {
        // The texts hold accented aliases such as "Descrição", hence fromUtf8 and not fromLatin1,
        // which would garble them.
        TCriadorLookup *lookup = TCriadorLookup::Create(
            l.Codigo, {l.Descricao}, l.Botao,
            ConsultasLookup(QString::fromUtf8(l.PorCodigo), QString::fromUtf8(l.Listagem)));
        // With several codes chosen, the edit alone no longer tells the whole selection, which is
        // why ParametrosRelatorio reads these filters through RetornaCodigosFiltro. The price book
        // lookup is created outside the loop and stays single.
        lookup->SetSelecaoMultipla(true);
    }
    // Typing starts at the price book, the one filter that printing cannot do without.
    SetActiveControl(EditLP);
}

TFormTabPreco::~TFormTabPreco() = default;

// Builds the parameters from the current state of the controls and changes nothing, so it can be
// called again for each printing. Each piece is made by MontaParametroURL and joined in sequence.
QString TFormTabPreco::ParametrosRelatorio() const
{
    // Codes by position in RgCanal: 0 gives "TL", 1 gives "BL" and 2 gives "AV".
    static const char *const canais[] = {"TL", "BL", "AV"};
    const int canal = RgCanal->ItemIndex();
    QString p;
    // The supplier and the classification: the code, or the codes kept for "VÁRIOS".
    for (const auto &[nome, codigo, lista] : {std::tuple{"P_FORNCOD", EditForn, EditForDes},
                                              std::tuple{"P_DEPPCOD", EditDeppCod, EditDeppDes},
                                              std::tuple{"P_SECPCOD", EditSecpCod, EditSecpDes},
                                              std::tuple{"P_CATCOD", EditCatCod, EditCatDes},
                                              std::tuple{"P_SCATCOD", EditSCatCod, EditSCatDes}})
        p += MontaParametroURL(QString::fromLatin1(nome),
                               RetornaCodigosFiltro(codigo, lista, false));
    p += MontaParametroURL(QStringLiteral("P_EMPCOD"), QString::number(Sessao.CodigoEmpresa));
    // The combo counts from 0 and the report from 1: no grouping is sent as 1, supplier as 2 and
    // department as 3.
    p += MontaParametroURL(QStringLiteral("P_GRUPO"),
                           QString::number(cbAgrupamento->ItemIndex() + 1));
    p += MontaParametroURL(QStringLiteral("P_LP_COD"), EditLP->Text());
    // Sent only for a non-contributor; when the box is checked the parameter is left out
    // altogether.
    if (!checkContribuinte->Checked())
        p += MontaParametroURL(QStringLiteral("P_NCONTR"), QStringLiteral("S"));
    // With no channel selected ItemIndex is -1; the range test then sends an empty value instead
    // of reading outside the array.
    p +=
        MontaParametroURL(QStringLiteral("P_CANAL"),
                          canal >= 0 && canal < 3 ? QString::fromLatin1(canais[canal]) : QString());
    // Despite its name, the parameter carries the condition that removes products without stock,
    // so it is sent when the box is unchecked. A product with estqtde 10 whose four deductions add
    // up to 10 gives 0 and is left out; with deductions of 9 it gives 1 and is listed.
    if (!CheckSemEstoque->Checked())
        p += MontaParametroURL(QStringLiteral("P_PROD_SEM_ESTOQUE"), FiltroComEstoque);
    return p;
}

void TFormTabPreco::tbImprimirClick(QObject *sender)
{
    // Checked before the base handler runs, so a missing price book stops the printing with
    // nothing prepared.
    if (EditLP->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o livro de preço"), MENS_ADVERTENCIA);
        return;
    }
    TFormBaseJasper::tbImprimirClick(sender);
    // Appended after the base handler, so these parameters follow whatever ParametrosURL holds at
    // that point. Keep this order: the += depends on the text already being there.
    ParametrosURL += ParametrosRelatorio();
    // The report web page's address is not built in this version: say so rather than nothing.
    if (!AbreRelatorioNavegador(NomeRelatorio, ParametrosURL))
        MostraMensagem(QStringLiteral("Relatório ainda não disponível nesta versão: ") +
                           NomeRelatorio,
                       MENS_INFORMACAO);
}

void TFormTabPreco::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The combo boxes keep their arrow keys.
    if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) &&
        (cbAgrupamento->hasFocus() || cbLayout->hasFocus()))
        return;
    // Reached by all other keys, and by the arrows when neither combo has the focus. In the
    // excepted case key is left unchanged, so the combo still receives it and can change its
    // selection.
    TFormBaseJasper::FormKeyDown(sender, key, shift);
}
