/*
 * Edits one supplier funding contract together with the invoices attached to it, and finds, prints
 * and deletes contracts. QueryContrato holds the current contract and QueryNotas its invoices;
 * scrolling reopens the second by the first one's code. Changes to both stay pending in the
 * datasets until tbGravarClick applies them in one transaction, contract first, because a new
 * contract's invoices need its code. The date pickers and the invoice edits have no data link, so
 * handlers copy their values to and from the fields. The state of QueryContrato decides which
 * controls and buttons are enabled.
 */
#include "finance/cash/FormContratoVerba.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "finance/cash/VerbaFornecedor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer, so it turns null by itself once the form is destroyed and can be tested before use.
QPointer<TFormContratoVerba> FormContratoVerba;

namespace {

// The columns the screen writes (the notes and the attached text are kept elsewhere).
const char *const ColunasContrato[] = {"contratoverbacod",
                                       "contratoverbaempparcod",
                                       "contratoverbaforparcod",
                                       "contratoverbadistri_cod",
                                       "contratoverbarepdes",
                                       "contratoverbarepcnpjcpf",
                                       "contratoverbatipoverba",
                                       "contratoverbavalortotal",
                                       "contratoverbadtinicio",
                                       "contratoverbadtfim",
                                       "contratoverbadtpag",
                                       "contratoverbafinalidade",
                                       "contratoverbamargemcompensada",
                                       "contratoverbastatus"};

// The first two columns are the key used by the update and the delete of this table. The partner's
// name, pardes, is left out because it comes from a join and has no column in utilizacaonota.
const char *const ColunasNota[] = {"utilizacaonotacontrverbacod", "utilizacaonotanfcod",
                                   "utilizacaonotanfnum", "utilizacaonotanfserie",
                                   "utilizacaonotanfparcod"};

// insert (columns) values (:columns) and update … set column = :column, from a list.
void MontaGravacao(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                   const QString &chave)
{
    // Both lists keep the order of colunas, which pairs each insert column with its own parameter.
    // For a column x the insert gets "x" and ":x", and the update gets "x = :x"; parameter names
    // equal the field names, so a column without a field of that name has no value to bind.
    QStringList parametros, atribuicoes;
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // chave is appended as written and compares with :OLD_ parameters, the values read before the
    // edit. The key columns are also in the set list, so comparing with the new values would miss
    // the row if a key changed.
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            chave);
}

// Takes the array by reference so that its length N is deduced; passed as a plain pointer, the
// range loop would not compile. A column added to an array therefore needs no count to be updated.
template <size_t N> QStringList Lista(const char *const (&nomes)[N])
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

const QString MensagemComUtilizacoes =
    QStringLiteral("Este contrato possui utilizações e não pode ser excluído.");

} // namespace

// The order matters: queries and fields come first because MontaTela binds controls to the data
// sources and reads field labels, and the state handler is attached last because it touches
// controls that MontaTela creates. The contract's delete is a single PostgreSQL statement whose
// "with" part removes the invoices, so either both go or neither does.
TFormContratoVerba::TFormContratoVerba(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormContratoVerba"));
    SetCaption(QStringLiteral("Cadastro de Contrato de Verba"));
    SetKeyPreview(true);
    resize(820, 560);

    // Selects by key, so the dataset holds one contract or is empty; moving to another means
    // reopening it with another code.
    QueryContrato = NovaQueryCadastro(
        this, QStringLiteral("QueryContrato"),
        QStringLiteral("select * from contratoverba where contratoverbacod = :0"));
    NovoCampo(QueryContrato, "contratoverbacod", ftInteger, 0, Txt("Código"));
    NovoCampo(QueryContrato, "contratoverbaempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryContrato, "contratoverbaforparcod", ftInteger, 0, QStringLiteral("Fornecedor"));
    NovoCampo(QueryContrato, "contratoverbadistri_cod", ftInteger, 0, Txt("Distribuição"));
    NovoCampo(QueryContrato, "contratoverbarepdes", ftString, 150,
              QStringLiteral("Representante comercial"));
    NovoCampo(QueryContrato, "contratoverbarepcnpjcpf", ftString, 20, QStringLiteral("CNPJ/CPF"));
    NovoCampo(QueryContrato, "contratoverbatipoverba", ftString, 50,
              QStringLiteral("Tipo de verba"));
    // Two formats: with Brazilian separators 1234.5 is shown as 1.234,50 but edited as 1234,50.
    // The edit format has no thousands separator because the edit accepts only digits and the
    // comma.
    NovoCampo(QueryContrato, "contratoverbavalortotal", ftFloat, 0, QStringLiteral("Valor total"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("0.00"));
    NovoCampo(QueryContrato, "contratoverbadtinicio", ftDate, 0, QStringLiteral("De:"));
    NovoCampo(QueryContrato, "contratoverbadtfim", ftDate, 0, Txt("Até"));
    NovoCampo(QueryContrato, "contratoverbadtpag", ftDate, 0, QStringLiteral("Data de Pagamento"));
    NovoCampo(QueryContrato, "contratoverbafinalidade", ftString, 50, QStringLiteral("Finalidade"));
    NovoCampo(QueryContrato, "contratoverbamargemcompensada", ftString, 5,
              QStringLiteral("Margem Compensada"));
    NovoCampo(QueryContrato, "contratoverbastatus", ftString, 10,
              QStringLiteral("Ativa / Inativa"));
    // This memo and the next are read with the row but are absent from ColunasContrato, so a value
    // set in either field is not written by the generated insert or update.
    NovoCampo(QueryContrato, "contratoverbaobs", ftMemo, 0, QStringLiteral("Motivo"));
    NovoCampo(QueryContrato, "contratoverbadocanexo", ftMemo, 0, QString());
    // Deleting a contract takes its invoices along; its uses refuse it (their key).
    DsContrato = ConcluiQueryCadastro(
        this, QueryContrato, UpdateContrato, QStringLiteral("UpdateContrato"),
        QStringLiteral("DsContrato"),
        QStringLiteral("with notas as (delete from utilizacaonota where "
                       "utilizacaonotacontrverbacod = :OLD_contratoverbacod) delete from "
                       "contratoverba where contratoverbacod = :OLD_contratoverbacod"));
    // Adding a stored column to the screen takes two changes: the field above and its name in
    // ColunasContrato. With the field alone the value can be edited but is lost on saving.
    MontaGravacao(UpdateContrato, QStringLiteral("contratoverba"), Lista(ColunasContrato),
                  QStringLiteral("contratoverbacod = :OLD_contratoverbacod"));

    // The left join keeps an invoice in the list even when its partner is not found in par; the
    // name is then null.
    QueryNotas = NovaQueryCadastro(
        this, QStringLiteral("QueryNotas"),
        QStringLiteral("select utilizacaonota.*, pardes from utilizacaonota left join par on "
                       "parcod = utilizacaonotanfparcod where utilizacaonotacontrverbacod = :0 "
                       "order by utilizacaonotanfnum, utilizacaonotanfserie"));
    NovoCampo(QueryNotas, "utilizacaonotacontrverbacod", ftInteger, 0, QString());
    NovoCampo(QueryNotas, "utilizacaonotanfcod", ftInteger, 0, QString());
    NovoCampo(QueryNotas, "utilizacaonotanfnum", ftInteger, 0, Txt("Número"));
    NovoCampo(QueryNotas, "utilizacaonotanfserie", ftString, 3, Txt("Série"));
    NovoCampo(QueryNotas, "utilizacaonotanfparcod", ftInteger, 0, QStringLiteral("Parceiro"));
    // Display only: filled by the join on opening and by bbIncluirClick for rows not yet saved.
    NovoCampo(QueryNotas, "pardes", ftString, 100, QStringLiteral("Nome"));
    DsNotas = ConcluiQueryCadastro(
        this, QueryNotas, UpdateNotas, QStringLiteral("UpdateNotas"), QStringLiteral("DsNotas"),
        QStringLiteral("delete from utilizacaonota where utilizacaonotacontrverbacod = "
                       ":OLD_utilizacaonotacontrverbacod and utilizacaonotanfcod = "
                       ":OLD_utilizacaonotanfcod"));
    // Contract plus invoice code identifies a row. bbIncluirClick keeps the pair unique within the
    // list by editing a row that already has the code instead of appending another.
    MontaGravacao(UpdateNotas, QStringLiteral("utilizacaonota"), Lista(ColunasNota),
                  QStringLiteral("utilizacaonotacontrverbacod = :OLD_utilizacaonotacontrverbacod "
                                 "and utilizacaonotanfcod = :OLD_utilizacaonotanfcod"));

    QueryContrato->AfterScroll = [this](TDataSet &) { QueryContratoAfterScroll(); };
    QueryContrato->BeforePost = [this](TDataSet &) { QueryContratoBeforePost(); };
    // The delete has already left the dataset when this runs; the helper receives the refresh as a
    // callback so that the code panel, descriptions, pickers and invoices can follow the row that
    // is now current.
    QueryContrato->AfterDelete = [this](TDataSet &d) {
        AplicaExclusaoCadastro(*DsContrato, d, [this] { QueryContratoAfterScroll(); });
    };
    MontaTela();
    // Attached only now because DsContratoStateChange uses the buttons, pickers and tab sheets
    // that MontaTela has just created.
    DsContrato->OnStateChange = {this, [this](QObject *) { DsContratoStateChange(); }};
}

TFormContratoVerba::~TFormContratoVerba() = default;

// Builds the bars first and then the two tabs inside Cliente(). The edit buttons must exist before
// LigaBotoesEdicao connects them, and both queries must already have their fields.
void TFormContratoVerba::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CONTRATO DE VERBA [v26.06.10.01]"));
    AdicionaBarraTopo(PanelTitulo);
    LigaBotoesEdicao(this);
    tbImprimir->OnClick = {this, &TFormContratoVerba::tbImprimirClick};
    // FormKeyDown passes the same number, 87, to the shared key handling; change the two together
    // so that button and keyboard agree.
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(87); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetContrato = new TTabSheet(PageControl1);
    TabSheetContrato->setObjectName(QStringLiteral("TabSheetContrato"));
    TabSheetContrato->SetCaption(QStringLiteral("Contrato"));
    TabSheetNotas = new TTabSheet(PageControl1);
    TabSheetNotas->setObjectName(QStringLiteral("TabSheetNotas"));
    TabSheetNotas->SetCaption(QStringLiteral("Notas Fiscais"));
    v->addWidget(PageControl1, 1);
    MontaContrato(TabSheetContrato);
    MontaNotas(TabSheetNotas);
}

// Lays out the contract tab as a two-column grid, labels in column 0 and controls in column 1, one
// row for each call that advances linha.
void TFormContratoVerba::MontaContrato(QWidget *p)
{
    auto *g = new QGridLayout(p);
    int linha = 0;
    // Reads linha by reference and does not advance it; the control's own add does that with
    // linha++. The label must therefore be placed first: supplier label and controls both land in
    // row 0, and only then does linha become 1. Swapping the calls would put the label one row too
    // low.
    const auto rotulo = [&](const QString &texto, QWidget *controle) {
        auto *l = new TLabel(texto, p);
        l->setBuddy(controle);
        g->addWidget(l, linha, 0);
    };
    DBEditForParCod =
        NovoDBEdit(p, "DBEditForParCod", DsContrato, "contratoverbaforparcod", 0, 70, false);
    bbForn = NovoBotaoLista(p, "bbForn", QStringLiteral("Fornecedor"));
    EditForDes = NovaDescricao(p, "EditForDes");
    rotulo(QStringLiteral("Fornecedor"), DBEditForParCod);
    g->addLayout(LinhaControles({DBEditForParCod, bbForn, EditForDes}), linha++, 1);
    DBEditDistriCod =
        NovoDBEdit(p, "DBEditDistriCod", DsContrato, "contratoverbadistri_cod", 0, 70, false);
    bbDistri = NovoBotaoLista(p, "bbDistri", Txt("Distribuição"));
    EditDistriDes = NovaDescricao(p, "EditDistriDes");
    rotulo(Txt("Distribuição"), DBEditDistriCod);
    g->addLayout(LinhaControles({DBEditDistriCod, bbDistri, EditDistriDes}), linha++, 1);
    DBEditRepDes = NovoDBEdit(p, "DBEditRepDes", DsContrato, "contratoverbarepdes", 150, 360);
    rotulo(QStringLiteral("Representante comercial"), DBEditRepDes);
    g->addWidget(DBEditRepDes, linha++, 1, Qt::AlignLeft);
    DBEditRepCnpjCpf =
        NovoDBEdit(p, "DBEditRepCnpjCpf", DsContrato, "contratoverbarepcnpjcpf", 20, 160);
    rotulo(QStringLiteral("CNPJ/CPF"), DBEditRepCnpjCpf);
    g->addWidget(DBEditRepCnpjCpf, linha++, 1, Qt::AlignLeft);
    // The chosen item's text is what the field stores, not its position, so the items can be
    // reordered without touching existing contracts.
    const auto combo = [&](const char *nome, const char *campo, const QStringList &itens) {
        auto *c = new TDBComboBox(p);
        c->SetName(QString::fromLatin1(nome));
        c->SetDataSource(DsContrato);
        c->SetDataField(QString::fromLatin1(campo));
        c->Items().SetText(itens.join(QLatin1Char('\n')));
        c->setMinimumWidth(220);
        return c;
    };
    // These texts are stored data, including the space that ends the second one. Changing a text
    // leaves existing contracts with a value that no longer matches an item.
    DBComboBoxTipoVerba = combo("DBComboBoxTipoVerba", "contratoverbatipoverba",
                                {QStringLiteral("Deposito em conta"),
                                 QStringLiteral("Abatimento em duplicata "), Txt("Bonificação")});
    rotulo(QStringLiteral("Tipo de verba"), DBComboBoxTipoVerba);
    g->addWidget(DBComboBoxTipoVerba, linha++, 1, Qt::AlignLeft);
    DBEditValorTotal =
        NovoDBEdit(p, "DBEditValorTotal", DsContrato, "contratoverbavalortotal", 0, 120);
    rotulo(QStringLiteral("Valor total"), DBEditValorTotal);
    g->addWidget(DBEditValorTotal, linha++, 1, Qt::AlignLeft);
    const auto data = [&](const char *nome) {
        auto *d = new TDateTimePicker(p);
        d->SetName(QString::fromLatin1(nome));
        return d;
    };
    // The pickers have no data source: QueryContratoAfterScroll loads them and
    // QueryContratoBeforePost copies them back. Changing one does not by itself mark the contract
    // as modified.
    DTPInicio = data("DTPInicio");
    DTPFim = data("DTPFim");
    rotulo(QStringLiteral("Vigencia"), DTPInicio);
    g->addLayout(LinhaControles({new TLabel(QStringLiteral("De:"), p), DTPInicio,
                                 new TLabel(Txt("Até"), p), DTPFim}),
                 linha++, 1, Qt::AlignLeft);
    DTPPag = data("DTPPag");
    rotulo(QStringLiteral("Data de Pagamento"), DTPPag);
    g->addWidget(DTPPag, linha++, 1, Qt::AlignLeft);
    DBComboBoxFinalidade = combo("DBComboBoxFinalidade", "contratoverbafinalidade",
                                 {QStringLiteral("Comercial"), Txt("Pemiação")});
    rotulo(QStringLiteral("Finalidade"), DBComboBoxFinalidade);
    g->addWidget(DBComboBoxFinalidade, linha++, 1, Qt::AlignLeft);
    DBCheckBoxMargem =
        NovoDBCheck(p, "DBCheckBoxMargem", DsContrato, "contratoverbamargemcompensada",
                    QStringLiteral("Margem Compensada"));
    g->addWidget(DBCheckBoxMargem, linha++, 1);
    DBCheckBoxStatus = NovoDBCheck(p, "DBCheckBoxStatus", DsContrato, "contratoverbastatus",
                                   QStringLiteral("Ativa / Inativa"));
    // The stored values are these words. tbBuscarClick colours rows by the same "Inativa", so the
    // two places must keep the same spelling.
    DBCheckBoxStatus->SetValueChecked(QStringLiteral("Ativa"));
    DBCheckBoxStatus->SetValueUnchecked(QStringLiteral("Inativa"));
    g->addWidget(DBCheckBoxStatus, linha++, 1);
    MemoMotivo = new TMemo(p);
    MemoMotivo->SetName(QStringLiteral("MemoMotivo"));
    // Read-only and not bound to a field; QueryContratoAfterScroll fills it with a query of its
    // own.
    MemoMotivo->SetReadOnly(true);
    rotulo(QStringLiteral("Motivo"), MemoMotivo);
    g->addWidget(MemoMotivo, linha++, 1);
    g->setColumnStretch(1, 1);
    // Here linha is one past the last used row: twelve rows, 0 to 11, leave it at 12. The stretch
    // goes to that empty row, which takes up spare height and keeps the controls together at the
    // top.
    g->setRowStretch(linha, 1);
}

// Builds the invoice tab: a panel of unbound edits where an invoice is looked up and included,
// above a read-only grid of the included rows. Nothing is typed into the grid; rows change through
// the panel and the double click.
void TFormContratoVerba::MontaNotas(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    PanelNota = new TPanel(p);
    PanelNota->SetName(QStringLiteral("PanelNota"));
    auto *g = new QGridLayout(PanelNota);
    // A width of 0 leaves the size to the layout, as for the partner's name, which takes the
    // stretching column. Read-only edits get the information colour to show that a lookup fills
    // them.
    const auto edit = [&](const char *nome, int largura, bool leitura) {
        auto *e = new TEdit(PanelNota);
        e->SetName(QString::fromLatin1(nome));
        if (largura > 0)
            e->setFixedWidth(largura);
        e->SetReadOnly(leitura);
        if (leitura)
            e->SetColor(clInfoBk);
        return e;
    };
    EditNota = edit("EditNota", 90, false);
    bbNota = NovoBotaoLista(PanelNota, "bbNota", QStringLiteral("Nota"));
    EditSerie = edit("EditSerie", 50, false);
    EditParCod = edit("EditParCod", 70, true);
    EditParDes = edit("EditParDes", 0, true);
    // Holds the invoice's internal code, filled by the lookup and never shown. The duplicate
    // checks and the saved key use it, since a number alone can belong to more than one series or
    // partner.
    EditNFCod = edit("EditNFCod", 0, true);
    EditNFCod->setVisible(false);
    // Must stay a child of PanelNota: leaving the panel clears its edits, so a button outside it
    // would take the focus and find them empty.
    bbIncluir = new TButton(PanelNota);
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetCaption(QStringLiteral("&Incluir"));
    g->addWidget(new TLabel(QStringLiteral("Nota"), PanelNota), 0, 0);
    g->addWidget(new TLabel(Txt("Série"), PanelNota), 0, 2);
    g->addWidget(new TLabel(QStringLiteral("Cliente"), PanelNota), 0, 3);
    g->addLayout(LinhaControles({EditNota, bbNota}), 1, 0, 1, 2);
    g->addWidget(EditSerie, 1, 2);
    g->addLayout(LinhaControles({EditParCod, EditParDes}), 1, 3);
    g->addWidget(bbIncluir, 1, 4);
    g->setColumnStretch(3, 1);
    v->addWidget(PanelNota);
    DBGridNotas = new TDBGrid(p);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetDataSource(DsNotas);
    DBGridNotas->SetReadOnly(true);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"utilizacaonotanfnum", 90},
                                                             {"utilizacaonotanfserie", 50},
                                                             {"utilizacaonotanfparcod", 80},
                                                             {"pardes", 320}}) {
        TColumn *c = DBGridNotas->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        // The heading comes from the field's label, for example "Número" for utilizacaonotanfnum,
        // so a new column here needs a field with a label in the constructor.
        c->Title().SetCaption(QueryNotas->FieldByName(c->FieldName()).DisplayLabel());
        c->SetWidth(largura);
    }
    v->addWidget(DBGridNotas, 1);
    bbIncluir->OnClick = {this, &TFormContratoVerba::bbIncluirClick};
    DBGridNotas->OnDblClick = {this, &TFormContratoVerba::DBGridNotasDblClick};
}

// Completes what needs the built screen: privileges, default dates and the lookups. The privileges
// read here are used by DsContratoStateChange whenever the button states are worked out.
void TFormContratoVerba::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Owned by the form through a smart pointer, so it lasts as long as the form does.
    aviso_ = std::make_unique<TAvisoExcecaoInstalado>();
    LePrivilegiosTela(QStringLiteral("formcontratoverba"), PodeIncluir_, PodeAlterar_,
                      PodeExcluir_);
    PageControl1->SetActivePage(TabSheetContrato);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPInicio, DTPFim, DTPPag})
        d->SetDate(hoje);
    // One SQL source serves all three lookups; RetornaSQLLookup tells them apart by the sender. It
    // captures this, so the lookups must not outlive the form.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // The edit and its button belong to the same lookup, and the description edit receives what
    // the code query returns.
    TCriadorLookup::CreateComDataSet(DBEditForParCod, {EditForDes}, bbForn, QueryContrato, sql);
    TCriadorLookup::CreateComDataSet(DBEditDistriCod, {EditDistriDes}, bbDistri, QueryContrato,
                                     sql);
    // The number's exit is the screen's: the lookup, then the duplicate question.
    EditNota->OnExit = {this, &TFormContratoVerba::EditNotaExit};
    lookupNota_ = TCriadorLookup::Create(EditNota, {EditSerie, EditParCod, EditParDes, EditNFCod},
                                         bbNota, sql);
    // Leaving the invoice panel clears its edits.
    PanelNota->OnExit = [this](QObject *) { LimpaNota(); };
    // "Valor total": digits and "," only.
    TCompCtrl::Cria(DBEditValorTotal)->AceitarDecimal();
}

// Calls the state handler directly so that buttons and controls are right on the first display,
// even if opening the form changes no dataset state.
void TFormContratoVerba::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsContrato);
    DsContratoStateChange();
}

// The contract is closed before its invoices; an exception while closing it leaves QueryNotas
// open, still matching the contract on screen.
void TFormContratoVerba::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryContrato);
    QueryNotas->Close();
    TFormBase::FormClose(sender, action);
}

void TFormContratoVerba::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsContrato, key, 87, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormContratoVerba::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the invoice number runs its lookup, not the next control.
    if (key == QChar(13) && ActiveControl() == EditNota)
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Gives the query for the control that asked. With tipo 1 the parameter is an exact code and the
// result holds just the values to fill in; otherwise it is a "like" pattern and the result is a
// list whose first column is the code. An unknown sender leaves sql untouched. Parameter :0
// carries the typed text, and only integers are joined into the SQL.
void TFormContratoVerba::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == DBEditForParCod || sender == bbForn) {
        // A chosen distributor narrows the suppliers: code 7 adds " and forn_distri_cod = 7",
        // while 0, an empty field or a closed query adds nothing. The value is read at each call,
        // so a change of distributor counts at the next lookup.
        const int distribuidor =
            QueryContrato->Active()
                ? QueryContrato->FieldByName(QStringLiteral("contratoverbadistri_cod")).AsInteger()
                : 0;
        const QString filtro = distribuidor > 0 ? QStringLiteral(" and forn_distri_cod = ") +
                                                      QString::number(distribuidor)
                                                : QString();
        sql = codigo ? QStringLiteral("select pardes from forn join par on forparcod =:0 and "
                                      "parcod=forparcod ") +
                           filtro
                     : QStringLiteral("select forparcod,pardes as Descricao,parcnpjcpf as "
                                      "CNPJCPF,parfan as Fantasia from forn join par on pardes "
                                      "like :0 and forparcod=parcod ") +
                           filtro + QStringLiteral(" order by pardes");
    } else if (sender == DBEditDistriCod || sender == bbDistri) {
        sql = codigo ? QStringLiteral("select distri_des from distri where distri_cod =:0")
                     : QStringLiteral("select distri_cod,distri_des as Descricao from distri "
                                      "where distri_des like :0 order by distri_des");
    } else if (sender == EditNota || sender == bbNota) {
        // The company's live invoices of the contract's supplier (codes, never typed text).
        const QString filtro =
            QStringLiteral("       and nfsta <> 'EX'       and nfempparcod = ") +
            QString::number(Sessao.CodigoEmpresa) + QStringLiteral("      and nfparcod= ") +
            QString::number(
                QueryContrato->Active()
                    ? QueryContrato->FieldByName(QStringLiteral("contratoverbaforparcod"))
                          .AsInteger()
                    : 0);
        sql = codigo ? QStringLiteral("select nfserie,nfparcod,pardes,nfcod from nf      join "
                                      "opnf on nfopnfcod=opnfcod      join par  on "
                                      "nfparcod=parcod where nfnum = :0") +
                           filtro
                     : QStringLiteral("select nfnum as Nota,nfserie as Serie,nfparcod as "
                                      "Cliente,pardes as Razao, nfcod as Codigo from nf      join "
                                      "opnf on nfopnfcod=opnfcod      join par on nfparcod=parcod "
                                      "where cast(nfnum as varchar(254)) like :0") +
                           filtro + QStringLiteral(" Order by nfnum desc");
    }
}

// The parameter is only used on opening, hence the close first. A code that does not exist leaves
// the dataset open but empty, a case the other handlers check with IsEmpty.
void TFormContratoVerba::AbreContrato(int codigo)
{
    QueryContrato->Close();
    QueryContrato->Params()[0].SetAsInteger(codigo);
    QueryContrato->Open();
}

// Brings everything that is not bound to a field in line with the current contract: code panel,
// descriptions, pickers, memo and invoices. It also runs after saving and deleting. It reads from
// the database by code, so it shows saved values, and reopening QueryNotas replaces the rows held
// in memory.
void TFormContratoVerba::QueryContratoAfterScroll()
{
    MostraCodigoPainel(this, QueryContrato);
    const int codigo = QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).AsInteger();
    // The distributor is read in a subselect, so a contract without one still returns its row with
    // a null description; the supplier is an inner join, so without it no row comes back.
    CarregaControlesSQL(
        QStringLiteral("Select (select pardes from par where parcod=contratoverbaforparcod), "
                       "(select distri_des from distri where distri_cod=contratoverbadistri_cod) "
                       "From contratoverba join par on contratoverbaforparcod = parcod and "
                       "contratoverbacod = :0"),
        Variant(codigo), {EditForDes, EditDistriDes});
    // A contract being inserted, or an empty dataset, has no dates to show. Skipping both leaves
    // the pickers with the dates already in them, which on a new contract are the defaults that
    // will be saved.
    if (QueryContrato->State() != dsInsert && !QueryContrato->IsEmpty()) {
        DTPInicio->SetDate(QueryContrato->FieldByName(QStringLiteral("contratoverbadtinicio"))
                               .AsDateTime()
                               .date());
        DTPFim->SetDate(
            QueryContrato->FieldByName(QStringLiteral("contratoverbadtfim")).AsDateTime().date());
        DTPPag->SetDate(
            QueryContrato->FieldByName(QStringLiteral("contratoverbadtpag")).AsDateTime().date());
    }
    MemoMotivo->SetText(
        codigo > 0 ? RetornaValorSQL(QStringLiteral("select contratoverbaobs from contratoverba "
                                                    "where contratoverbacod = :0"),
                                     Variant(codigo))
                         .AsString()
                   : QString());
    // The master-detail link is made by hand: the invoices are reopened with the contract's code,
    // or with 0 when there is none.
    QueryNotas->Close();
    QueryNotas->Params()[0].SetAsInteger(codigo);
    QueryNotas->Open();
}

// Runs on each state change of the contract and once from FormShow, and derives everything from
// the current state, so repeated calls do no harm.
void TFormContratoVerba::DsContratoStateChange()
{
    AtualizaBotoesToolbarPermissoes(DsContrato, this, PodeIncluir_, PodeExcluir_, PodeAlterar_);
    const TDataSetState estado = QueryContrato->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // These controls have no data link that would follow the dataset's state, so they are switched
    // here. Disabling the invoice tab also keeps rows from being added when no contract is being
    // edited, as they would have no save to go with.
    for (QWidget *w : std::initializer_list<QWidget *>{bbForn, bbDistri, DTPInicio, DTPFim, DTPPag,
                                                       TabSheetNotas, PanelNota})
        w->setEnabled(editando);
    // Blocked while editing because the report receives only the contract's code, not the values
    // still on screen.
    tbImprimir->SetEnabled(!editando && !QueryContrato->IsEmpty());
}

// Starts a contract in memory only; its code is assigned in QueryContratoBeforePost, so giving up
// before that uses no number.
void TFormContratoVerba::tbNovoClick(QObject *)
{
    QueryContrato->Insert();
    QueryContrato->FieldByName(QStringLiteral("contratoverbaempparcod"))
        .SetAsInteger(Sessao.CodigoEmpresa);
    const QDate hoje = QDate::currentDate();
    for (TDateTimePicker *d : {DTPInicio, DTPFim, DTPPag})
        d->SetDate(hoje);
    EditForDes->Clear();
    EditDistriDes->Clear();
    MemoMotivo->Clear();
    // Opens the invoices with code 0 to drop those of the previous contract and still leave an
    // open dataset, which bbIncluirClick needs for its search and append.
    QueryNotas->Close();
    QueryNotas->Params()[0].SetAsInteger(0);
    QueryNotas->Open();
    PageControl1->SetActivePage(TabSheetContrato);
    DBEditForParCod->SetFocus();
}

void TFormContratoVerba::tbAlterarClick(QObject *)
{
    // Edit on a closed dataset is an error and on an empty one it would begin an insert, so
    // neither gets through.
    if (QueryContrato->Active() && !QueryContrato->IsEmpty())
        QueryContrato->Edit();
}

// Runs inside Post, the last point where values without a data link can reach the record. The
// dates are copied for inserts and edits alike; code and company are set on inserts only, so an
// existing contract keeps both.
void TFormContratoVerba::QueryContratoBeforePost()
{
    QueryContrato->FieldByName(QStringLiteral("contratoverbadtinicio"))
        .SetAsDate(DTPInicio->Date());
    QueryContrato->FieldByName(QStringLiteral("contratoverbadtfim")).SetAsDate(DTPFim->Date());
    QueryContrato->FieldByName(QStringLiteral("contratoverbadtpag")).SetAsDate(DTPPag->Date());
    if (QueryContrato->State() == dsInsert) {
        // The code comes from the sequence before the insert is sent, so it is already known when
        // the invoices are saved. A sequence does not go back on a rollback, so gaps in the codes
        // are normal.
        QueryContrato->FieldByName(QStringLiteral("contratoverbacod"))
            .SetAsInteger(
                RetornaValorSQL(
                    QStringLiteral("select nextval('contratoverba_contratoverbacod_seq')"))
                    .AsInteger());
        QueryContrato->FieldByName(QStringLiteral("contratoverbaempparcod"))
            .SetAsInteger(Sessao.CodigoEmpresa);
    }
}

// Saves in two stages. Post validates and completes the record in memory; the transaction then
// writes contract and invoices together. Each stage has its own error handling because only the
// second has a wait window to close and a posted record to return to editing.
void TFormContratoVerba::tbGravarClick(QObject *)
{
    try {
        // Comes before Post with the focused control and the lookups' own SQL source, so an
        // exception here leaves the contract unposted and still open for correction.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        });
        RegistraDigitado(QueryContrato);
        QueryContrato->Post();
    } catch (const EAbort &) {
        // EAbort is the silent exception: it is passed on without a message. Its handler must come
        // before the one for Exception, its base class, which would otherwise catch it and show a
        // failure.
        throw;
    } catch (const Exception &e) {
        MostraFalhaGravacao(e, PageControl1);
        return;
    }
    // Each way out below must call FechaAguarde, and the failure path does so before showing its
    // message so that the window does not stay up behind it.
    MostraAguarde(2);
    try {
        // Declared inside the try so that it is destroyed before a handler runs; the handlers then
        // work with the transaction scope already ended.
        TEscopoTransacao transacao(this);
        if (QueryContrato->UpdatesPending())
            QueryContrato->ApplyUpdates();
        // Rows added to a new contract take the code it just received.
        AplicaAtualizacoesDetalhe(
            *QueryNotas, QueryNotas->FieldByName(QStringLiteral("utilizacaonotacontrverbacod")),
            QueryContrato->FieldByName(QStringLiteral("contratoverbacod")));
        transacao.Confirmar();
        // Clears the pending changes only after the transaction is confirmed. Done earlier, a
        // failed confirmation would leave the dataset believing its changes were stored.
        QueryContrato->CommitUpdates();
    } catch (const EAbort &) {
        FechaAguarde();
        VoltaEdicaoAposFalha(QueryContrato);
        throw;
    } catch (const Exception &e) {
        FechaAguarde();
        VoltaEdicaoAposFalha(QueryContrato);
        MostraFalhaGravacao(e, PageControl1);
        return;
    }
    FechaAguarde();
    // Reloads from the database what was just written, which shows a new contract's code and gives
    // the invoice rows their saved key.
    QueryContratoAfterScroll();
}

// Looks for uses first so that the user gets a plain message instead of a database error. The
// later delete starts the AfterDelete handler set in the constructor, which applies it.
void TFormContratoVerba::tbExcluirClick(QObject *)
{
    if (!QueryContrato->Active() || QueryContrato->IsEmpty())
        return;
    const Variant codigo = QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).Value();
    if (ExisteRegistroSQL(QStringLiteral("select 1 from utilizacaoverba where "
                                         "utilizacaoverbacontrverbacod = :0"),
                          codigo)) {
        MostraMensagem(MensagemComUtilizacoes, MENS_ADVERTENCIA);
        return;
    }
    ConfirmaExcluiRegistro(DsContrato, VarToStr(codigo), QString());
}

void TFormContratoVerba::tbBuscarClick(QObject *)
{
    // Colour and value are paired by position: rows whose Status column holds "Inativa" appear in
    // red. The name passed must match the alias in the select.
    PesquisaRegistroCores(
        Txt("select contratoverbacod, contratoverbastatus as Status, contratoverbadtinicio as "
            "Inicio, contratoverbadtfim as Fim, parcnpjcpf as CNPJCPF, pardes as Descrição, "
            "parfan as Fantasia from contratoverba left join par on contratoverbaforparcod = "
            "parcod where pardes like :0 order by pardes"),
        DsContrato, QStringLiteral("Status"), false, true, nullptr, {clRed},
        {QStringLiteral("Inativa")});
}

TRelatorioVisualizador TFormContratoVerba::Relatorio() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_contrato_verba"));
    r.AdicionarParametroInteiro(
        QStringLiteral("P_VERBA"),
        QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).AsInteger());
    return r;
}

void TFormContratoVerba::tbImprimirClick(QObject *)
{
    if (QueryContrato->Active() && !QueryContrato->IsEmpty())
        Relatorio().Gerar(frVisualizar);
}

// Clears the hidden code along with the visible edits; left behind, it would tie the next typed
// number to the previous invoice.
void TFormContratoVerba::LimpaNota()
{
    for (TEdit *e : {EditNota, EditSerie, EditParCod, EditParDes, EditNFCod})
        e->Clear();
}

// Runs the lookup and then checks whether the invoice is already in the list, including rows not
// yet saved. An unchanged number skips the lookup but not the check. It stops quietly when the
// number is blank, the lookup fails or no invoice code came back.
void TFormContratoVerba::EditNotaExit(QObject *)
{
    if (EditNota->Text().trimmed().isEmpty())
        return;
    if (lookupNota_->CodigoAlterado() && !lookupNota_->Executar(EditNota))
        return;
    if (EditNFCod->Text().isEmpty())
        return;
    const int nf = EditNFCod->Text().toInt();
    // Locate also makes the found row current, and the cases below rely on that: they read from
    // and delete the current row without searching again.
    if (!QueryNotas->Locate(QStringLiteral("utilizacaonotanfcod"), Variant(nf)))
        return;
    switch (
        MostraMensagem(Txt("Registro já existente. O que deseja fazer?"), MENS_ALTERAR_EXCLUIR)) {
    // Yes means change: the edits are refilled from the listed row and the focus returns to the
    // number, so that including it updates that row.
    case mrYes:
        EditNota->SetText(
            QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfnum")).AsString());
        EditSerie->SetText(
            QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfserie")).AsString());
        EditParCod->SetText(
            QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfparcod")).AsString());
        EditParDes->SetText(QueryNotas->FieldByName(QStringLiteral("pardes")).AsString());
        EditNota->SetFocus();
        break;
    // No means delete and is confirmed a second time. The edits are cleared whatever the answer,
    // and the row leaves the database only when the contract is saved.
    case mrNo:
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_EXCLUSAO) ==
            mrYes)
            QueryNotas->Delete();
        LimpaNota();
        break;
    default:
        LimpaNota();
        break;
    }
}

// Moves the panel's edits into QueryNotas as a pending row. If invoice 500 is already listed its
// row is edited, otherwise one is appended, so including it twice still gives one row.
void TFormContratoVerba::bbIncluirClick(QObject *)
{
    // Stops at the first empty edit, so one message appears at a time. The partner's code is
    // read-only, so when it is missing the focus goes to the invoice number, whose lookup fills
    // it.
    const auto exige = [this](TEdit *e, const QString &mensagem) {
        if (!e->Text().trimmed().isEmpty())
            return true;
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        (e == EditParCod ? EditNota : e)->SetFocus();
        return false;
    };
    if (!exige(EditNota, Txt("Informe o Número da Nota.")) ||
        !exige(EditSerie, Txt("Informe a Série.")) ||
        !exige(EditParCod, QStringLiteral("Informe o Parceiro.")))
        return;
    const int nf = EditNFCod->Text().toInt();
    if (QueryNotas->Locate(QStringLiteral("utilizacaonotanfcod"), Variant(nf)))
        QueryNotas->Edit();
    else
        QueryNotas->Append();
    // A new contract has no code yet, so this stores 0 for now; tbGravarClick replaces it with the
    // real code when the rows are applied.
    QueryNotas->FieldByName(QStringLiteral("utilizacaonotacontrverbacod"))
        .SetAsInteger(QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).AsInteger());
    QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfcod")).SetAsInteger(nf);
    QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfnum"))
        .SetAsInteger(EditNota->Text().trimmed().toInt());
    QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfserie")).SetAsString(EditSerie->Text());
    QueryNotas->FieldByName(QStringLiteral("utilizacaonotanfparcod"))
        .SetAsInteger(EditParCod->Text().toInt());
    // Set only so that the grid shows the name at once; it is not among the saved columns and
    // comes from the join after the next opening.
    QueryNotas->FieldByName(QStringLiteral("pardes")).SetAsString(EditParDes->Text());
    QueryNotas->Post();
    LimpaNota();
    EditNota->SetFocus();
}

// Removes the current row after confirmation, only while the contract is being edited, since the
// removal stays pending and needs the contract's save to reach the database.
void TFormContratoVerba::DBGridNotasDblClick(QObject *)
{
    const TDataSetState estado = QueryContrato->State();
    if ((estado != dsEdit && estado != dsInsert) || QueryNotas->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja retirar essa nota?"),
                       MENS_CONFIRMACAO) == mrYes)
        QueryNotas->Delete();
}
