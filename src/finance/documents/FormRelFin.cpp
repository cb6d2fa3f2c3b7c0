/*
 * Builds the filter screen of the payables or receivables report and feeds its code lookups. The
 * constructor creates and places the controls, then wires them to the lookups and key filters, so
 * the wiring relies on pointers filled earlier in the same run. What depends on the kind waits for
 * FormShow, because Tipo is set after construction, by the callback in AbreRelatorioFinanceiro.
 * From then on the screen works by events: a lookup asks RetornaSQLLookup for its statement, which
 * is chosen by the control that asked, and the two criterion combos show or hide their second
 * edit.
 */
#include "finance/documents/FormRelFin.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/FormTitulo.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "products/CamposCadastroProduto.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so a deleted screen is not reached
// through a stale address.
QPointer<TFormRelFin> FormRelFin;

namespace {

// Makes a combo that allows choosing but not typing, with its first item chosen. The items go in
// before the index is set, since an index needs its item. ComboTipoDocumento passes an empty list
// and gets its items later, in FormShow.
TComboBox *Lista(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    return c;
}

// A width of 0 leaves the edit without a fixed width. That is also what the row builder in the
// constructor looks at: a fixed edit keeps its size, a free one stretches.
TEdit *Campo(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setFixedWidth(largura);
    return e;
}

// The label gets no object name here; callers that need to find it later set one themselves.
TLabel *Rotulo(QWidget *pai, const QString &texto)
{
    auto *l = new TLabel(pai);
    l->SetCaption(texto);
    return l;
}

// A criterion of one or, for "Entre", two edits joined by "e".
struct TCriterio
{
    TGroupBox *Grupo;
    TComboBox *Opcao;
    TEdit *De;
    TLabel *E;
    TEdit *Ate;
};

// Builds the group with both edits and returns plain pointers. The widgets belong to their Qt
// parents, so the returned struct may be copied and dropped freely.
TCriterio Criterio(QWidget *pai, const char *grupo, const QString &titulo, const char *combo,
                   const QStringList &opcoes, const char *de, const char *ate, const char *e)
{
    TCriterio c;
    c.Grupo = new TGroupBox(titulo, pai);
    c.Grupo->setObjectName(QString::fromLatin1(grupo));
    auto *h = new QHBoxLayout(c.Grupo);
    c.Opcao = Lista(c.Grupo, combo, opcoes);
    c.De = Campo(c.Grupo, de, 80);
    c.E = Rotulo(c.Grupo, QStringLiteral("e"));
    c.E->setObjectName(QString::fromLatin1(e));
    c.Ate = Campo(c.Grupo, ate, 80);
    for (QWidget *w : QList<QWidget *>{c.Opcao, c.De, c.E, c.Ate})
        h->addWidget(w);
    h->addStretch(1);
    // The combo starts at index 0, a one-sided comparison, so the "e" and the second edit start
    // hidden. The combo's change handler shows them at index 2.
    c.E->SetVisible(false);
    c.Ate->SetVisible(false);
    return c;
}

} // namespace

TFormRelFin::TFormRelFin(QWidget *parent) : TFormBaseJasper(parent)
{
    setObjectName(QStringLiteral("FormRelFin"));
    SetKeyPreview(true);
    resize(1100, 690);
    // The caption stays empty until FormShow, as Tipo is not known yet.
    PanelTitulo = CriaPainelTitulo(this, QString());
    AdicionaBarraTopo(PanelTitulo);

    // The base must give Cliente() a vertical layout: the inserts further down go by position in
    // it.
    auto *layout = qobject_cast<QVBoxLayout *>(Cliente()->layout());
    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    GroupBoxFiltros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    QWidget *p = GroupBoxFiltros;
    auto *g = new QGridLayout(p);
    // The current grid row, shared by reference with both lambdas below. After a pair of poe calls
    // it is advanced by hand, while codigo advances it itself.
    int linha = 0;

    // Two fields a row: the label in column 0 or 4, the controls in the three columns beside it
    // (a code's edit, then its list button and description, TLayoutFiltros).
    TLayoutFiltros filtros(p, g);
    // Puts one field on the current row. Each half takes four grid columns: half 0 has its label
    // in column 0 and its controls in 1 to 3, half 1 has them in 4 and 5 to 7. Stretch goes to
    // edits without a fixed width and to objects whose class is exactly QWidget; the class is
    // compared exactly because combos, buttons and labels derive from QWidget too and would
    // otherwise count as spacers.
    const auto poe = [&](int coluna, const char *nome, const QString &rotulo,
                         const QList<QWidget *> &controles) {
        auto *l = Rotulo(p, rotulo);
        l->setObjectName(QStringLiteral("Label") + QString::fromLatin1(nome));
        g->addWidget(l, linha, 4 * coluna);
        auto *h = new QHBoxLayout;
        // Descriptions and the spacers (plain widgets) take the spare width.
        for (QWidget *w : controles)
            h->addWidget(w, w->maximumWidth() >= QWIDGETSIZE_MAX &&
                                    (qobject_cast<TEdit *>(w) ||
                                     w->metaObject() == &QWidget::staticMetaObject)
                                ? 1
                                : 0);
        g->addLayout(h, linha, 4 * coluna + 1, 1, 3);
    };
    // Width 0 lets these two edits fill their half of the row.
    EditObsAb = Campo(p, "EditObsAb", 0);
    EditObsBol = Campo(p, "EditObsBol", 0);
    poe(0, "Obs", QStringLiteral("Obs"), {EditObsAb});
    poe(1, "ObsBol", QStringLiteral("Obs. Boleto"), {EditObsBol});
    ++linha;

    ComboData = Lista(p, "ComboData",
                      {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc"), QStringLiteral("D.Sta"),
                       QStringLiteral("D.Emi")});
    DtiAb = new TDateTimePicker(p);
    DtiAb->setObjectName(QStringLiteral("DtiAb"));
    DtfAb = new TDateTimePicker(p);
    DtfAb->setObjectName(QStringLiteral("DtfAb"));
    cbQualquerData = new TCheckBox(p);
    cbQualquerData->setObjectName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    // A plain widget as last control soaks up the spare width, so the combo and the dates stay
    // together on the left.
    auto *fimData = new QWidget(p);
    poe(0, "Data", QStringLiteral("Data"),
        {ComboData, DtiAb, Rotulo(p, QStringLiteral("a")), DtfAb, cbQualquerData, fimData});
    ComboStatus = Lista(p, "ComboStatus",
                        {Txt("Todos os Títulos"), QStringLiteral("Aguard. Baixa"),
                         QStringLiteral("Aguard. Compen."), QStringLiteral("Antecipados"),
                         QStringLiteral("Devolvidos Reapre.")});
    // FormShow chooses from this list by position (0 and 2), so the order of the items must hold.
    ComboTipoParceiro = Lista(
        p, "ComboTipoParceiro",
        {QStringLiteral("Todos"), QStringLiteral("Fornecedores"), QStringLiteral("Clientes")});
    auto *fimStatus = new QWidget(p);
    poe(1, "Status", QStringLiteral("Status"),
        {ComboStatus, Rotulo(p, QStringLiteral("Tipo de Parceiros")), ComboTipoParceiro,
         fimStatus});
    ++linha;

    EditNFAb = Campo(p, "EditNFAb", 110);
    EditDocAb = Campo(p, "EditDocAb", 120);
    EditNNAb = Campo(p, "EditNNAb", 120);
    EditArqRemessa = Campo(p, "EditArqRemessa", 120);
    poe(0, "NF", QStringLiteral("N.Fiscal"),
        {EditNFAb, Rotulo(p, QStringLiteral("Doc/Cheque")), EditDocAb, new QWidget(p)});
    poe(1, "NN", Txt("N.Número"),
        {EditNNAb, Rotulo(p, QStringLiteral("Arq. remessa")), EditArqRemessa, new QWidget(p)});
    ++linha;

    int coluna = 0;
    // Places a code, its button and its description, filling the member pointers through the
    // references. Two calls share a row: "Parceiro" goes to column 0 of row 3 and "Cobrança" to
    // column 4, then the row advances and "Vendedor" opens row 4. The eight calls below fill rows
    // 3 to 6 and leave coluna at 0; an odd number would leave the next poe on a half-filled row.
    const auto codigo = [&](const char *rotulo, const char *nomeCodigo, TEdit *&edit,
                            const char *nomeBotao, TSpeedButton *&botao, const char *nomeDescricao,
                            TEdit *&descricao) {
        filtros.Codigo(linha, 4 * coluna, rotulo, nomeCodigo, edit, nomeDescricao, descricao,
                       nomeBotao, botao);
        if (++coluna == 2) {
            coluna = 0;
            ++linha;
        }
    };
    codigo("Parceiro", "EditParCodAb", EditParCodAb, "bbParAb", bbParAb, "EditParDesAb",
           EditParDesAb);
    codigo("Cobrança", "EditTCCodAb", EditTCCodAb, "bbTCAb", bbTCAb, "EditTCDesAb", EditTCDesAb);
    // The edit exists from the codigo call just above, so the limit cannot be set earlier.
    EditTCCodAb->SetMaxLength(3);
    codigo("Vendedor", "EditRcaCod", EditRcaCod, "bbRca", bbRca, "EditRcaDes", EditRcaDes);
    codigo("Conta", "EditContaCod", EditContaCod, "bbConta", bbConta, "EditContaDes", EditContaDes);
    codigo("Grupo", "EditGrupoCod", EditGrupoCod, "bbGrupo", bbGrupo, "EditGrupoDes", EditGrupoDes);
    codigo("Carteira", "editRelCartCod", editRelCartCod, "bbRelCart", bbRelCart, "editRelCartDes",
           editRelCartDes);
    codigo("Município", "EditMunCodAb", EditMunCodAb, "bbMunAb", bbMunAb, "EditMunDesAb",
           EditMunDesAb);
    codigo("Rota", "EditRotaCodAb", EditRotaCodAb, "bbRotaAb", bbRotaAb, "EditRotaDesAb",
           EditRotaDesAb);
    // Left empty here; FormShow fills it through CarregaTiposDocumento.
    ComboTipoDocumento = Lista(p, "ComboTipoDocumento", {});
    poe(0, "TipoDocumento", Txt("Tipo de Cobrança"), {ComboTipoDocumento, new QWidget(p)});
    // Columns 3 and 7 are the last of each half, so extra width is shared equally by the halves
    // and goes to the controls, not to the labels.
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);

    // "Entre" must stay third in both criteria: the change handlers test for index 2.
    const TCriterio valor = Criterio(
        Cliente(), "GroupBoxValorNF", QStringLiteral("Valor da Nota Fiscal"), "ComboFlagVNF",
        {QStringLiteral("Maior ou igual a:"), QStringLiteral("Inferior ou igual a:"),
         QStringLiteral("Entre:")},
        "Edit4", "Edit4Ate", "LabelVNFE");
    GroupBoxValorNF = valor.Grupo;
    ComboFlagVNF = valor.Opcao;
    Edit4 = valor.De;
    LabelVNFE = valor.E;
    Edit4Ate = valor.Ate;
    const TCriterio dias =
        Criterio(Cliente(), "GroupBoxDias", QStringLiteral("Dias de Atrazo"), "ComboFlagDias",
                 {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior ou igual a :"),
                  QStringLiteral("Entre :")},
                 "Edit5", "Edit5Ate", "LabelDiasE");
    GroupBoxDias = dias.Grupo;
    ComboFlagDias = dias.Opcao;
    Edit5 = dias.De;
    LabelDiasE = dias.E;
    Edit5Ate = dias.Ate;
    // Created without a parent; insertLayout below hands it to the client's layout.
    auto *criterios = new QHBoxLayout;
    criterios->addWidget(GroupBoxValorNF);
    criterios->addWidget(GroupBoxDias);

    GroupBoxOrdem = new TGroupBox(QStringLiteral("Ordenar por"), Cliente());
    GroupBoxOrdem->setObjectName(QStringLiteral("GroupBoxOrdem"));
    auto *ordem = new QHBoxLayout(GroupBoxOrdem);
    RgOrdenar = new TRadioGroup(GroupBoxOrdem);
    RgOrdenar->setObjectName(QStringLiteral("RgOrdenar"));
    // Ten choices in five columns make two rows.
    RgOrdenar->SetColumns(5);
    RgOrdenar->Items().AddStrings(
        {QStringLiteral("Dt.Venc"), QStringLiteral("Dt. Emi"), QStringLiteral("Dt.Lan"),
         QStringLiteral("Parceiro"), QStringLiteral("Valor"), QStringLiteral("N.Fiscal"),
         QStringLiteral("Doc/Cheque"), QStringLiteral("RCA"), Txt("Cód Rota"), Txt("Município")});
    RgOrdenar->SetItemIndex(0);
    cbCrescente = new TCheckBox(GroupBoxOrdem);
    cbCrescente->setObjectName(QStringLiteral("cbCrescente"));
    cbCrescente->SetCaption(QStringLiteral("Crescente"));
    cbCrescente->SetChecked(true);
    ordem->addWidget(RgOrdenar, 1);
    ordem->addWidget(cbCrescente);
    // This combo is added to no layout, so making it visible would also mean giving it a place.
    ComboSituacaoCheque = Lista(
        Cliente(), "ComboSituacaoCheque",
        {QStringLiteral("Todos"), Txt("Depósito"), Txt("Custódia"), QStringLiteral("Desconto")});
    ComboSituacaoCheque->SetVisible(false);

    // The filters above the base's format and layout.
    layout->insertWidget(0, GroupBoxFiltros);
    // The positions count from the top and build on one another: filters at 0, criteria at 1,
    // order at 2, with what the base already placed pushed down to 3 and below.
    layout->insertLayout(1, criterios);
    layout->insertWidget(2, GroupBoxOrdem);

    // One callback serves the eight lookups. The tuples below copy the pointers as they are now,
    // so this loop has to come after the controls are created.
    const auto sql = [this](QObject *s, int t, QString &texto) { RetornaSQLLookup(s, t, texto); };
    for (const auto &[edit, descricao, botao] :
         {std::tuple{EditParCodAb, EditParDesAb, bbParAb},
          std::tuple{EditTCCodAb, EditTCDesAb, bbTCAb}, std::tuple{EditRcaCod, EditRcaDes, bbRca},
          std::tuple{EditContaCod, EditContaDes, bbConta},
          std::tuple{EditGrupoCod, EditGrupoDes, bbGrupo},
          std::tuple{editRelCartCod, editRelCartDes, bbRelCart},
          std::tuple{EditMunCodAb, EditMunDesAb, bbMunAb},
          std::tuple{EditRotaCodAb, EditRotaDesAb, bbRotaAb}})
        TCriadorLookup::Create(edit, {descricao}, botao, sql);

    // The four document number edits share their handlers, which work on the sender or on the key
    // alone.
    for (TEdit *e : {EditNFAb, EditDocAb, EditNNAb, EditArqRemessa}) {
        e->OnEnter = {this, [this](QObject *s) { EditNFAbEnter(s); }};
        e->OnExit = {this, [this](QObject *s) { EditNFAbExit(s); }};
        e->OnKeyPress = {this, [this](QObject *s, QChar &k) { EditNFAbKeyPress(s, k); }};
    }
    // The value edits accept decimals, the day edits below whole numbers.
    for (TEdit *e : {Edit4, Edit4Ate})
        e->OnKeyPress = {this, [this](QObject *s, QChar &k) { Edit4KeyPress(s, k); }};
    for (TEdit *e : {Edit5, Edit5Ate})
        e->OnKeyPress = {this, [this](QObject *s, QChar &k) { Edit5KeyPress(s, k); }};
    ComboFlagVNF->OnChange = {this, [this](QObject *s) { ComboFlagVNFChange(s); }};
    ComboFlagDias->OnChange = {this, [this](QObject *s) { ComboFlagDiasChange(s); }};
}

TFormRelFin::~TFormRelFin() = default;

// Adapts the screen to Tipo, which must be set by now. Each run also puts the partner type and
// both dates back to their starting values.
void TFormRelFin::FormShow(QObject *sender)
{
    TFormBaseJasper::FormShow(sender);
    // Any text other than "PAGAR", an empty one included, gives the receivables screen.
    const bool pagar = Tipo == QStringLiteral("PAGAR");
    SetCaption(pagar ? Txt("Relatório Financeiro - Contas A Pagar")
                     : Txt("Relatório Financeiro - Contas A Receber"));
    PanelTitulo->SetCaption(pagar ? QStringLiteral("RELATORIO FINANCEIRO - CONTAS A PAGAR")
                                  : QStringLiteral("RELATORIO FINANCEIRO - CONTAS A RECEBER"));
    ComboTipoParceiro->SetItemIndex(pagar ? 0 : 2);
    CarregaTiposDocumento();
    // The date is read once, so both ends of the period are the same day even when midnight passes
    // in between.
    const QDate hoje = DataHoraServidor().date();
    DtiAb->SetDate(hoje);
    DtfAb->SetDate(hoje);
}

void TFormRelFin::tbImprimirClick(QObject *sender)
{
    TFormBaseJasper::tbImprimirClick(sender);
    // No report is named for these filters: say so and request nothing.
    MostraMensagem(Txt("Relatório ainda não disponível nesta versão."), MENS_INFORMACAO);
}

// Hiding the second edit does not clear it: a limit typed under "Entre" is still there after
// switching back, so whoever reads the filters must check the combo's index first.
void TFormRelFin::ComboFlagVNFChange(QObject *)
{
    const bool entre = ComboFlagVNF->ItemIndex() == 2;
    LabelVNFE->SetVisible(entre);
    Edit4Ate->SetVisible(entre);
}

// As for the value: the second day limit keeps its text while hidden.
void TFormRelFin::ComboFlagDiasChange(QObject *)
{
    const bool entre = ComboFlagDias->ItemIndex() == 2;
    LabelDiasE->SetVisible(entre);
    Edit5Ate->SetVisible(entre);
}

// Serves both value edits. The filter gets the text already in the edit that sent the key, or an
// empty text if the sender is not a TEdit.
void TFormRelFin::Edit4KeyPress(QObject *sender, QChar &key)
{
    const auto *edit = qobject_cast<TEdit *>(sender);
    FiltraTeclaDecimal(key, edit ? edit->Text() : QString(), false, false);
}

void TFormRelFin::Edit5KeyPress(QObject *, QChar &key)
{
    // The comma is refused on top of the numeric filter because a delay is counted in whole days;
    // clearing the key drops it.
    FiltraTeclaNumerica(key);
    if (key == u',')
        key = QChar();
}

// Pairs with EditNFAbExit: an edit wired to one needs the other, or its highlight would stay on.
void TFormRelFin::EditNFAbEnter(QObject *sender)
{
    DestacaControle(sender);
}

void TFormRelFin::EditNFAbExit(QObject *sender)
{
    RestauraCorControle(sender);
}

// Unlike Edit5KeyPress, this adds no refusal of the comma to the numeric filter.
void TFormRelFin::EditNFAbKeyPress(QObject *, QChar &key)
{
    FiltraTeclaNumerica(key);
}

// Picks the statement by sender. In the statements written here, :0 is the code for kind 1 and a
// pattern on the description for kind 2, and the listing returns the code first and the
// description second. An unknown sender leaves sql as it came.
void TFormRelFin::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // A lookup may be started from the edit or from its button, so both must lead to the same
    // statement.
    const auto de = [sender](TEdit *edit, TSpeedButton *botao) {
        return sender == edit || sender == botao;
    };
    // The partners are not narrowed by Tipo or by ComboTipoParceiro.
    if (de(EditParCodAb, bbParAb)) {
        if (tipo == 1)
            sql = QStringLiteral("select pardes from par where parcod=:0 ");
        else if (tipo == 2)
            sql = Txt("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF "
                      "from par where pardes like :0 order by pardes");
    } else if (de(EditRotaCodAb, bbRotaAb)) {
        if (tipo == 1)
            sql = QStringLiteral("Select RotaDes as Descricao from rota where Rotacod =:0 ");
        else if (tipo == 2)
            sql = QStringLiteral("Select Rotacod,RotaDes as Descricao from Rota where RotaDes "
                                 "Like :0 Order By Descricao ");
    } else if (de(EditMunCodAb, bbMunAb)) {
        if (tipo == 1)
            sql = QStringLiteral("select mundes from mun where muncod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select muncod,mundes from mun where mundes like :0 order by "
                                 "mundes");
    } else if (de(EditGrupoCod, bbGrupo)) {
        SQLLookupGrupoCliente(tipo, sql);
    } else if (de(EditTCCodAb, bbTCAb)) {
        // The statement belongs to TFormTitulo, so a change made there reaches this screen too.
        TFormTitulo::SQLTipoCobranca(sender, tipo, sql);
    } else if (de(editRelCartCod, bbRelCart)) {
        SQLLookupCarteira(tipo, sql);
    } else if (de(EditRcaCod, bbRca)) {
        // The name comes from par, but the join with rca lets through only partners who have an
        // rca row; the code of any other partner finds nothing.
        if (tipo == 1)
            sql = QStringLiteral("select pardes as Descricao from rca join par on rcaparcod =:0 "
                                 "and rcaparcod=parcod");
        else if (tipo == 2)
            sql = QStringLiteral("select rcaparcod, pardes as Descricao from rca join par on "
                                 "pardes like :0 and rcaparcod=parcod order by Descricao");
    } else if (de(EditContaCod, bbConta)) {
        // Receivables list the credit accounts ('R', 'E'), payables every other kind.
        SQLLookupConta(tipo,
                       QStringLiteral(" and conta_showtela_cpr = 'S' and (conta_status<>'I')") +
                           CondicaoTiposContaFiltro(Tipo),
                       sql);
    }
}

// Called from FormShow rather than the constructor, so the list is loaded again at each show.
void TFormRelFin::CarregaTiposDocumento()
{
    CarregaTiposDocumentoCobranca(ComboTipoDocumento);
}

// The callback captures tipo by value and gives it to the form, whose constructor takes no kind;
// FormShow needs it to choose the titles.
TFormRelFin *AbreRelatorioFinanceiro(const QString &tipo)
{
    return MostrarForm<TFormRelFin>(FormRelFin, [tipo](TFormRelFin *tela) { tela->Tipo = tipo; });
}
